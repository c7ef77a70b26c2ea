#pragma once
// How a Text is laid out in its rect, the one rule the renderer draws by and
// tests measure by: wrapped at the rect's width when it wraps, and with best
// fit shrunk a point at a time until it fits or reaches its smallest size.
// `scale` is pixels per canvas unit. Main thread only (fonts).

#include <string_view>

#include "platform/engine/render/FontLibrary.h"
#include "platform/engine/render/TextLayout.h"

namespace engine {

class Text;

struct FittedText {
  TextBlock block;  // in pixels
  int pixelSize = 0;
  // Whether the block stays inside the rect (half a pixel of slack).
  bool fits = false;
};

class TextFit {
 public:
  static FittedText Layout(FontLibrary& fonts, const Text& text, std::string_view shown, float scale,
                           float widthUnits, float heightUnits);
};

}  // namespace engine
