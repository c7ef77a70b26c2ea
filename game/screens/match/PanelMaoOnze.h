#pragma once
// One member's row in the special-hand panel: a name and three cards
// (the view fills them).

#include <array>

#include "platform/engine/core/Component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace truco {

class PanelMaoOnze : public engine::Component {
 public:
  engine::Text* txtName = nullptr;
  std::array<engine::Image*, 3> imgCards{};
};

}  // namespace truco
