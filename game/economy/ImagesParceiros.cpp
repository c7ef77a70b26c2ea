/*
 * Bounds-checked portrait lookup by zero-based index, so partner id 1 is index 0.
 */
#include "game/economy/ImagesParceiros.h"

namespace truco {

engine::SpritePtr ImagesParceiros::GetImage(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= perfilImages.size()) return nullptr;
  return perfilImages[static_cast<size_t>(index)];
}

}  // namespace truco
