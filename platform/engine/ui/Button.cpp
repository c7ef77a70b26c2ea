#include "platform/engine/ui/Button.h"

namespace engine {

bool Button::Press() {
  if (!IsInteractable()) return false;
  // A handler may remove listeners or destroy the button: call a copy.
  auto handlers = onClick_;
  for (auto& handler : handlers)
    if (handler) handler();
  return true;
}

}  // namespace engine
