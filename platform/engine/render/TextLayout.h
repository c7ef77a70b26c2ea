#pragma once
// Lays marked-up text out in lines: words wrap at the width, "\n" breaks a
// line, spaces at a wrap point vanish. Pure: widths come from a measurer, so
// the layout is tested without fonts.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/render/TextMarkup.h"

namespace engine {

struct TextRun {
  std::string text;
  std::optional<Color> color;
  bool bold = false;
  float x = 0;  // from the line's left edge
  float width = 0;
};

struct TextLine {
  std::vector<TextRun> runs;
  float width = 0;
};

struct TextBlock {
  std::vector<TextLine> lines;
  float lineHeight = 0;
  float width = 0;  // of the widest line
  float height() const { return lineHeight * float(lines.size()); }
};

using MeasureText = std::function<float(std::string_view text, bool bold)>;

// maxWidth <= 0 never wraps.
TextBlock LayoutText(const std::vector<TextSpan>& spans, const MeasureText& measure, float lineHeight,
                     float maxWidth);

}  // namespace engine
