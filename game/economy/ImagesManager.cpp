/*
 * Looks up shop pictures with a bounds check; a null picture inside the list also falls back to
 * kInappTradicional.
 */
#include "game/economy/ImagesManager.h"

namespace truco {

engine::SpritePtr ImagesManager::GetInappSprite(int index) const {
  auto at = [this](int i) -> engine::SpritePtr {
    if (i < 0 || static_cast<size_t>(i) >= sprInapps.size()) return nullptr;
    return sprInapps[static_cast<size_t>(i)];
  };
  if (auto sprite = at(index)) return sprite;
  return at(kInappTradicional);
}

}  // namespace truco
