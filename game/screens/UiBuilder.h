#pragma once
// Short-hands that assemble dialog and menu elements from the engine's UI
// pieces with the game's look (gold-rimmed panels, tinted raised buttons,
// DejaVu labels with a soft outline). Every element is a named object, so
// screens and tests find them by path.

#include <functional>
#include <string>

#include "game/screens/UiColors.h"
#include "platform/engine/core/Math.h"

namespace engine {
class Button;
class Image;
class Object;
class ScrollView;
class Slider;
class Text;
class Toggle;
}  // namespace engine

namespace truco {

// The loading screen's picture: the menu background, the title, the bar and its percentage.
struct LoadingPicture {
  engine::Object* canvas = nullptr;
  engine::Slider* bar = nullptr;
  engine::Text* percent = nullptr;
};

class UiBuilder {
 public:
  // A root layer with its own Canvas, covering the screen.
  static engine::Object* Layer(const std::string& name, int sortingOrder);
  // Places `o` centred on `anchor` (0..1 of the parent) at `offset`, sized `size`.
  static void Place(engine::Object* o, engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size);
  // A full-cover dim picture that catches the pointer (a popup's backdrop).
  static engine::Object* Backdrop(engine::Object* parent, const std::string& name = "background");
  static engine::Image* Panel(engine::Object* parent, const std::string& name, engine::Vec2 size);
  static engine::Image* Picture(engine::Object* parent, const std::string& name, engine::Vec2 size,
                                engine::Color color = engine::Color::White());
  static engine::Text* Label(engine::Object* parent, const std::string& name, const std::string& text,
                             int fontSize, engine::Vec2 size, engine::Color color = UiColors::Cream(),
                             bool bold = false);
  // A raised button with a centred label in child "Text".
  static engine::Button* MakeButton(engine::Object* parent, const std::string& name, const std::string& label,
                                    engine::Color color, engine::Vec2 size, std::function<void()> onClick = {});
  // A list that scrolls up and down: `name` (a dim backdrop that takes the
  // drag) holding "Viewport" (the mask) and its "Content", anchored at the top,
  // which is returned for the caller's layout group (and the scroll view in *view).
  static engine::Object* VerticalScroll(engine::Object* parent, const std::string& name, engine::Vec2 at,
                                        engine::Vec2 size, engine::ScrollView** view = nullptr);
  // A check box with its label to the right; the label is child "Label".
  // A root layer (see Layer) on the menu background, in child "Background".
  static engine::Object* ScreenLayer(const std::string& name, int sortingOrder);
  // A screen layer showing the loading screen's picture.
  static LoadingPicture Loading(const std::string& name, int sortingOrder);
  // A gold bar on a dark track, at `inset` inside it; a track that takes no
  // touches only shows a value.
  static engine::Slider* GaugeSlider(engine::Object* parent, const std::string& name, engine::Vec2 at,
                                     engine::Vec2 size, float inset, bool touchable);
  static engine::Toggle* CheckBox(engine::Object* parent, const std::string& name, const std::string& label,
                                  engine::Vec2 size);
};

}  // namespace truco
