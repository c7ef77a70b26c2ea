/*
 * Calls listeners by ascending id from a copy, so they may add or remove listeners meanwhile.
 */
#include "game/screens/FadeEvent.h"

namespace truco {

void FadeEvent::Invoke(engine::Object* background) const {
  auto copy = listeners_;
  for (auto& [id, listener] : copy)
    if (listener) listener(background);
}

}  // namespace truco
