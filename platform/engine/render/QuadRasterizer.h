#pragma once
// Resamples part of a picture through an affine transform into a new
// bitmap, with bilinear filtering, supersampling when shrinking, and soft
// edges. The software renderer draws still, scaled or rotated sprites from
// such bitmaps with plain 1:1 blits, which are many times faster than its
// scaled or textured-triangle paths and look better.

#include <cstdint>
#include <vector>

#include "platform/engine/core/Math.h"

namespace engine {

struct SourcePixels {
  int width = 0, height = 0;
  const std::uint32_t* pixels = nullptr;  // R,G,B,A bytes, rows from the top, straight alpha
};

struct UvRect {
  float u0 = 0, vTop = 0, u1 = 1, vBottom = 1;
};

// Sides of a quad that meet another piece of the same picture (inner edges of
// a 9-slice): covered fully to the pixel, so no seam shows between pieces.
enum HardEdge : unsigned { kHardLeft = 1, kHardRight = 2, kHardTop = 4, kHardBottom = 8 };

struct TransformedBitmap {
  int x = 0, y = 0;  // where its top left lands, in the transform's pixel frame
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // R,G,B,A bytes, straight alpha
};

class QuadRasterizer {
 public:
  // `toPixels` maps the rect's local frame (lo..hi, y up) to output pixels (y down).
  static TransformedBitmap Rasterize(const SourcePixels& source, const Affine2& toPixels, Vec2 lo, Vec2 hi,
                                     const UvRect& uv, unsigned hardEdges = 0);
  // The same bitmap a band of rows at a time, to spread a large one over
  // frames: Begin sizes it (transparent), FillRows draws rows [rowFrom, rowTo)
  // with the arguments Rasterize would take. Rows do not depend on each other.
  static TransformedBitmap Begin(const SourcePixels& source, const Affine2& toPixels, Vec2 lo, Vec2 hi);
  static void FillRows(const SourcePixels& source, const Affine2& toPixels, Vec2 lo, Vec2 hi, const UvRect& uv,
                       unsigned hardEdges, int rowFrom, int rowTo, TransformedBitmap& out);
};

}  // namespace engine
