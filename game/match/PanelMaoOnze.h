#pragma once
// One member's row in the special-hand panel: a name and three cards.

#include <array>

#include "platform/engine/core/Component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace truco {

class TrucoController;

class PanelMaoOnze : public engine::Component {
 public:
  engine::Text* txtName = nullptr;
  std::array<engine::Image*, 3> imgCards{};
  TrucoController* trucoController = nullptr;

  // Shows the three cards of seat index `idPlayer`.
  void SetImage(int idPlayer);
};

}  // namespace truco
