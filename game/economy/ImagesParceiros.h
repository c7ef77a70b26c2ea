#pragma once
// The partner portraits, in partner-index order (entry k is partner k + 1).
// Whoever draws the art fills `perfilImages`; the list's size also bounds
// the draw of ordinary bot opponents. Survives screen loads.

#include <vector>

#include "platform/engine/core/Singleton.h"
#include "platform/engine/ui/Sprite.h"

namespace truco {

class ImagesParceiros : public engine::SingletonPersistance<ImagesParceiros> {
 public:
  // The portrait at a partner index; null outside the list.
  engine::SpritePtr GetImage(int index) const;

  std::vector<engine::SpritePtr> perfilImages;
};

}  // namespace truco
