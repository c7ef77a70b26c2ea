#pragma once
// One card of the avatar chooser: the partner's portrait (or the player's
// photo), the name and up to five rarity stars. A partner the player owns is
// bright and shows its rarity plus one in stars; one not owned is dimmed,
// starless, and refused when tapped. Main thread only.

#include <array>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"

namespace engine {
class Image;
class Object;
class Text;
}  // namespace engine

namespace truco {

class PlayerPerfil : public engine::Component {
 public:
  static constexpr int kPhoto = -1;  // idPerfil of the photo card

  engine::Image* imgPerfil = nullptr;
  engine::Image* imgCard = nullptr;
  engine::Text* txtName = nullptr;
  std::array<engine::Object*, 5> imgStars{};
  int idPerfil = 0;
  bool havePco = false;

  // 0 hides every star; else stars 1 to min(idLevel, 5) are shown.
  void SetLevel(int idLevel);
  // Owned: tinted `on`, rarity + 1 stars; else `off` and no stars.
  void SetUnlocked(bool unlocked, int rarity, engine::Color on, engine::Color off);
  int StarsShown() const;
};

}  // namespace truco
