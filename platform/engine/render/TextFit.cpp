#include "platform/engine/render/TextFit.h"

#include <algorithm>
#include <cmath>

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
    if (!text.bestFit || fitted.fits || size <= std::max(1, text.minFontSize)) break;
  }
  return fitted;
}

}  // namespace engine
