#pragma once
// Tinted, textured triangles written straight into a software target's
// 32-bit pixels: SDL's own triangle fill goes through its generic per-pixel
// path, and a deal's turning cards made up half of a frame's drawing.
// A pixel is covered when its centre lies inside, edges by the top-left
// rule, so triangles that share an edge (a quad's two halves, a fan's
// slices) never cover a pixel twice. Texels are sampled nearest, as SDL
// does; blending is SDL's blend mode with colour and alpha modulation,
// rounded as SDL rounds it.

#include <cstdint>

#include "platform/engine/render/RenderDevice.h"

namespace engine {

// Pixels are 0xAARRGGBB words (SDL's ARGB8888; without alpha, XRGB8888).
struct PixelTarget {
  std::uint32_t* pixels = nullptr;
  int pitch = 0;  // bytes
  int width = 0, height = 0;
  bool hasAlpha = true;
  PixelRect clip;  // drawn only inside; narrowed to the target
};

struct TexelSource {
  const std::uint32_t* pixels = nullptr;  // null: the vertex colour alone
  int pitch = 0;  // bytes
  int width = 0, height = 0;
};

class TriangleRasterizer {
 public:
  // Whether Draw can take these vertices: every vertex the same colour (the
  // renderer's quads and fans are tinted as one).
  static bool Handles(const RenderVertex* vertices, int count);
  // A triangle list, tinted by the first vertex's colour.
  static void Draw(const PixelTarget& target, const TexelSource& texture, const RenderVertex* vertices, int count);
};

}  // namespace engine
