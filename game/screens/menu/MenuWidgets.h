#pragma once
// Elements the menu's panels share beyond UiBuilder's: a text field, a
// horizontal slider, a caption placed at a point, and a panel with a title.

#include <string>

#include "game/screens/UiColors.h"
#include "platform/engine/core/Math.h"

namespace engine {
class InputField;
class Object;
class Slider;
class Text;
}  // namespace engine

namespace truco {

class MenuWidgets {
 public:
  static engine::InputField* TextField(engine::Object* parent, const std::string& name, const std::string& placeholder,
                                       engine::Vec2 at, engine::Vec2 size, int characterLimit);
  static engine::Slider* HorizontalSlider(engine::Object* parent, const std::string& name, engine::Vec2 at,
                                          engine::Vec2 size);
  static engine::Text* Caption(engine::Object* parent, const std::string& name, const std::string& text, int fontSize,
                               engine::Vec2 at, engine::Vec2 size, engine::Color color = UiColors::Cream(),
                               bool bold = false);
  // A full-screen panel of the menu (stretched, below the top bar and above
  // the bottom bar) with a heading.
  static engine::Object* MenuPanel(engine::Object* canvas, const std::string& name, const std::string& heading);
  // A popup on a layer of its own over the menu: the layer, its backdrop
  // ("background") and the panel (its first child, "Panel").
  static engine::Object* PopupLayer(const std::string& name, int sortingOrder, engine::Vec2 size,
                                    engine::Object** panel);
};

}  // namespace truco
