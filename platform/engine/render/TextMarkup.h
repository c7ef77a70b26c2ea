#pragma once
// The rich-text markup of Text: <color=#rrggbb>, <color=#rrggbbaa> or a colour
// name (red, green, blue, yellow, white, black, orange, grey...), </color>,
// <b>…</b>. Tags nest. Anything that is not a known, well-formed tag is kept
// as text, so a player's nickname with a "<" in it shows as typed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/Math.h"

namespace engine {

struct TextSpan {
  std::string text;
  std::optional<Color> color;  // none: the Text's own colour
  bool bold = false;
};

std::vector<TextSpan> ParseMarkup(std::string_view text, bool bold = false);
std::optional<Color> ParseColor(std::string_view value);

}  // namespace engine
