#pragma once
// The level-up panel over the menu: the old and the new badge; a tap closes it.

#include "platform/engine/core/Component.h"

namespace engine {
class Image;
class Object;
}  // namespace engine

namespace truco {

class PanelNewLevel : public engine::Component {
 public:
  static constexpr const char* kName = "PanelNewLevel";
  engine::Image* imgOldLevel = nullptr;
  engine::Image* imgNewLevel = nullptr;
  int level = 0;

  // Made on `canvas`, stretched over it.
  static PanelNewLevel* Spawn(engine::Object* canvas, int oldLevel, int newLevel);
  void OnButtonClick();
};

}  // namespace truco
