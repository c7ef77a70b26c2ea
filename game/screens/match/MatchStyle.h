#pragma once
// The match screen's look in one place: its colours and the few ways it
// places and dresses the engine's elements (absolute canvas placement,
// labels, tinted buttons, dialog boxes). Used by the screen's views only.

#include <string>

#include "platform/engine/core/Math.h"

namespace engine {
class Button;
class Image;
class Object;
class Text;
}  // namespace engine

namespace truco {

struct MatchColors {
  static engine::Color Gold() { return engine::Color::Rgb8(240, 200, 96); }
  static engine::Color Cream() { return engine::Color::Rgb8(252, 244, 226); }
  static engine::Color Ink() { return engine::Color::Rgb8(34, 26, 20); }
  static engine::Color TeamBlue() { return engine::Color::Rgb8(70, 150, 255); }
  static engine::Color TeamRed() { return engine::Color::Rgb8(240, 80, 70); }
  static engine::Color Tie() { return engine::Color::Rgb8(250, 210, 60); }
  static engine::Color Empty() { return engine::Color::Rgb8(40, 40, 46); }
  static engine::Color Green() { return engine::Color::Rgb8(62, 170, 84); }
  static engine::Color Red() { return engine::Color::Rgb8(206, 60, 52); }
  static engine::Color Orange() { return engine::Color::Rgb8(236, 122, 34); }
  static engine::Color Blue() { return engine::Color::Rgb8(52, 120, 210); }
  static engine::Color Teal() { return engine::Color::Rgb8(30, 150, 150); }
  static engine::Color Slate() { return engine::Color::Rgb8(70, 78, 92); }
  static engine::Color Shade() { return engine::Color{0, 0, 0, 0.55f}; }
};

class MatchStyle {
 public:
  // Centres `o` on canvas point `at` (its parent covers the canvas), sized `size`.
  static void PlaceAbsolute(engine::Object* o, engine::Vec2 at, engine::Vec2 size);
  // Centres `o` at `offset` from its parent's centre, sized `size`.
  static void Place(engine::Object* o, engine::Vec2 offset, engine::Vec2 size);
  static void StyleText(engine::Text* text, int fontSize, engine::Color color, bool bold = true,
                        bool outline = true);
  // A new label under `parent`, centred at `offset`.
  static engine::Text* Label(engine::Object* parent, const std::string& name, const std::string& text,
                             int fontSize, engine::Vec2 offset, engine::Vec2 size,
                             engine::Color color = MatchColors::Cream(), bool bold = true);
  // Gives a button the raised face tinted `color` and styles its label: the
  // child "Text" or `label` when given.
  static void StyleButton(engine::Button* button, engine::Color color, int fontSize, engine::Text* label = nullptr);
  // A dialog box behind a panel's own children, centred at `offset`.
  static engine::Image* DialogBox(engine::Object* panel, engine::Vec2 offset, engine::Vec2 size);
  static engine::Image* Picture(engine::Object* parent, const std::string& name, engine::Vec2 offset,
                                engine::Vec2 size);
};

}  // namespace truco
