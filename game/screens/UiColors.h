/*
 * Holds the shared palette as inline functions, each building a fresh engine::Color when called.
 */
#pragma once
// The colours of the game's dialogs and menus.

#include "platform/engine/core/Math.h"

namespace truco {

struct UiColors {
  static engine::Color Gold() { return engine::Color::Rgb8(236, 196, 96); }
  static engine::Color Cream() { return engine::Color::Rgb8(250, 242, 222); }
  static engine::Color Green() { return engine::Color::Rgb8(72, 176, 86); }
  static engine::Color Red() { return engine::Color::Rgb8(206, 64, 58); }
  static engine::Color Blue() { return engine::Color::Rgb8(58, 128, 214); }
  static engine::Color Gray() { return engine::Color::Rgb8(128, 136, 144); }
  // The one colour written with its own alpha: black at 0.62, so what lies behind a backdrop stays
  // faintly visible.
  static engine::Color Dim() { return engine::Color{0, 0, 0, 0.62f}; }
};

}  // namespace truco
