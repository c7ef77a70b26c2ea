#pragma once
// Pictures shared by many screens: the avatar frames and the shop's pack
// pictures. Whoever draws the art fills the fields. Survives screen loads.

#include <vector>

#include "platform/engine/core/Singleton.h"
#include "platform/engine/ui/Sprite.h"

namespace truco {

class ImagesManager : public engine::SingletonPersistance<ImagesManager> {
 public:
  // Places in `sprInapps` the shop uses.
  static constexpr int kInappTradicional = 4;  // "tradiciona01"
  static constexpr int kInappEspecial = 5;     // "especial01"
  static constexpr int kInappUltimate = 6;     // "ultimate01"
  static constexpr int kInappLegendary = 7;    // "legendary01"

  // The shop picture at `index`; the "tradiciona01" picture for any index
  // not in the list (or null while the list is that short).
  engine::SpritePtr GetInappSprite(int index) const;

  engine::SpritePtr portraitAlly;    // frame of team 1 seats
  engine::SpritePtr portraitEnemy;   // frame of team 2 seats
  engine::SpritePtr portraitSpecial; // a real person's own portrait and seat
  std::vector<engine::SpritePtr> sprInapps;
};

}  // namespace truco
