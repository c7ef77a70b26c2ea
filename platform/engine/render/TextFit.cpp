/*
 * Markup is parsed once, then laid out at falling font sizes until the block fits or the smallest
 * size is reached. With ellipsis set, a single line that still overflows is cut back from its end
 * and closed with "…". All widths come from the font library at the pixel size of the current try.
 */
#include "platform/engine/render/TextFit.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/Utf8.h"
#include "platform/engine/render/TextMarkup.h"
#include "platform/engine/ui/Text.h"

namespace engine {

FittedText TextFit::Layout(FontLibrary& fonts, const Text& text, std::string_view shown, float scale,
                           float widthUnits, float heightUnits) {
  const std::vector<TextSpan> spans = ParseMarkup(shown, text.bold);
  const float maxWidthPx = text.wrap ? widthUnits * scale : 0;
  FittedText fitted;
  for (int size = text.fontSize;; --size) {
    const int px = std::max(1, int(std::lround(float(size) * scale)));
    MeasureText measure = [&](std::string_view s, bool bold) { return fonts.Width(s, px, bold); };
    fitted.block = LayoutText(spans, measure, fonts.LineHeight(px), maxWidthPx);
    fitted.pixelSize = px;
    fitted.fits = fitted.block.height() <= heightUnits * scale + 0.5f && fitted.block.width <= widthUnits * scale + 0.5f;
    // Checked after the layout, so one size is tried even when minFontSize is above fontSize, and
    // the last try is kept though it overflows.
    if (!text.bestFit || fitted.fits || size <= std::max(1, text.minFontSize)) break;
  }
  if (text.ellipsis && !fitted.fits && fitted.block.lines.size() <= 1) {
    // Whole code points come off the end until the rest and "…" fit.
    std::vector<size_t> starts;
    for (size_t i = 0; i < shown.size();) {
      starts.push_back(i);
      char32_t c;
      Utf8::Next(shown, i, c);
    }
    const int px = fitted.pixelSize;
    MeasureText measure = [&](std::string_view s, bool bold) { return fonts.Width(s, px, bold); };
    // Each try drops one more code point: "ab" gives "a…", then "…" alone, which stays with fits
    // false when even that is too wide.
    while (!starts.empty()) {
      std::string cut(shown.substr(0, starts.back()));
      starts.pop_back();
      while (!cut.empty() && cut.back() == ' ') cut.pop_back();
      cut += "\u2026";
      fitted.block = LayoutText({TextSpan{cut, std::nullopt, text.bold}}, measure, fonts.LineHeight(px), 0);
      const bool widthFits = fitted.block.width <= widthUnits * scale + 0.5f;
      fitted.fits = widthFits && fitted.block.height() <= heightUnits * scale + 0.5f;
      if (widthFits) break;
    }
  }
  return fitted;
}

}  // namespace engine
