/*
 * A triangle list is filled row by row: Draw narrows the clip to the target and hands each
 * triangle to DrawTriangle, which snaps the corners to a fixed grid, turns them to one winding and
 * cuts each row down to a single pixel range by the three edges. That range is then tinted and
 * blended, with texels stepped in 16.16 fixed point. Handles tells whether the list has one
 * colour, which Draw relies on, as it reads the tint from the first vertex alone.
 */
#include "platform/engine/render/TriangleRasterizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/render/PixelBlend.h"

namespace engine {
namespace {

// Vertices are placed to a sixteenth of a pixel, so edge tests are exact
// integer sums and two triangles agree on every pixel of an edge they share.
constexpr std::int64_t kSub = 16;

// Plain division rounds towards zero, which is wrong left of or above the origin: -5 / 16 is 0,
// while this gives -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

struct Edge {
  std::int64_t dx = 0, dy = 0, ax = 0, ay = 0;
  std::int64_t bias = 0;  // -1 on edges that are not top or left: a centre on them is outside
};

Edge MakeEdge(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
  Edge e{bx - ax, by - ay, ax, ay, 0};
  // Triangles are turned so that their inside is where every edge function
  // is positive; in y-down pixels their top edges then run rightwards and
  // their left edges upwards.
  const bool topLeft = e.dy < 0 || (e.dy == 0 && e.dx > 0);
  // The sums are whole numbers, so with -1 added the test for 0 or more passes only centres
  // strictly inside.
  e.bias = topLeft ? 0 : -1;
  return e;
}

// The clip must already lie within the target, as pixels are written with no further check.
void DrawTriangle(const PixelTarget& target, const PixelRect& clip, const TexelSource& texture, Rgba8 tint,
                  RenderVertex a, RenderVertex b, RenderVertex c) {
  auto fixed = [](float v) { return std::int64_t(std::llround(double(v) * kSub)); };
  std::int64_t x[3] = {fixed(a.x), fixed(b.x), fixed(c.x)}, y[3] = {fixed(a.y), fixed(b.y), fixed(c.y)};
  const std::int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
  if (area == 0) return;
  // The texture coordinates below are read from b and c, so these must swap along with the fixed
  // points.
  if (area < 0) {
    std::swap(b, c);
    std::swap(x[1], x[2]);
    std::swap(y[1], y[2]);
  }
  const Edge edges[3] = {MakeEdge(x[0], y[0], x[1], y[1]), MakeEdge(x[1], y[1], x[2], y[2]),
                         MakeEdge(x[2], y[2], x[0], y[0])};

  // Rows whose pixel centres (16 py + 8) lie within the triangle's height.
  const std::int64_t yMin = std::min({y[0], y[1], y[2]}), yMax = std::max({y[0], y[1], y[2]});
  // A triangle from y 0 to 10 (0 to 160 in sixteenths) gives CeilDiv(-8, 16) = 0 and FloorDiv(152,
  // 16) = 9, so rows 0 to 9.
  const int rowFrom = int(std::max<std::int64_t>(clip.y, CeilDiv(yMin - kSub / 2, kSub)));
  const int rowTo = int(std::min<std::int64_t>(clip.y + clip.h - 1, FloorDiv(yMax - kSub / 2, kSub)));
  if (rowFrom > rowTo) return;

  // Texel coordinates are affine over the triangle.
  const bool textured = texture.pixels != nullptr;
  double dUdx = 0, dUdy = 0, dVdx = 0, dVdy = 0, u0 = 0, v0 = 0;
  if (textured) {
    const double w = texture.width, h = texture.height;
    const double U[3] = {a.u * w, b.u * w, c.u * w}, V[3] = {a.v * h, b.v * h, c.v * h};
    const double x1 = double(b.x) - a.x, y1 = double(b.y) - a.y, x2 = double(c.x) - a.x, y2 = double(c.y) - a.y;
    const double det = x1 * y2 - x2 * y1;
    // The unrounded corners can be in line even when the snapped ones are not, and the slopes
    // divide by det.
    if (det == 0) return;
    dUdx = ((U[1] - U[0]) * y2 - (U[2] - U[0]) * y1) / det;
    dUdy = ((U[2] - U[0]) * x1 - (U[1] - U[0]) * x2) / det;
    dVdx = ((V[1] - V[0]) * y2 - (V[2] - V[0]) * y1) / det;
    dVdy = ((V[2] - V[0]) * x1 - (V[1] - V[0]) * x2) / det;
    u0 = U[0];
    v0 = V[0];
  }
  const bool plainWhite = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
  const std::uint32_t keepAlpha = target.hasAlpha ? 0xFF000000u : 0;
  const std::int64_t stepU = std::llround(dUdx * 65536), stepV = std::llround(dVdx * 65536);

  for (int py = rowFrom; py <= rowTo; ++py) {
    const std::int64_t centreY = kSub * py + kSub / 2;
    std::int64_t from = clip.x, to = clip.x + clip.w - 1;
    for (const Edge& e : edges) {
      // Edge function at pixel px's centre: k - 16 dy px.
      const std::int64_t k = e.dx * (centreY - e.ay) - e.dy * (kSub / 2 - e.ax) + e.bias;
      if (e.dy == 0) {
        // A horizontal edge passes or rejects the row as a whole; the other edges only narrow the
        // range, so it stays empty.
        if (k < 0) from = to + 1;
      } else if (e.dy > 0) {
        // An upright edge going down at x 9.5 ends the row at pixel 8, and a neighbour's edge
        // going up there starts at 9, so the centre on it is drawn once.
        to = std::min(to, FloorDiv(k, kSub * e.dy));
      } else {
        from = std::max(from, CeilDiv(-k, -kSub * e.dy));
      }
    }
    if (from > to) continue;
    auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(target.pixels) +
                                                 std::ptrdiff_t(py) * target.pitch);
    if (!textured) {
      const std::uint32_t colour = 0xFFFFFFFFu;
      for (std::int64_t px = from; px <= to; ++px) row[px] = BlendModulated(colour, row[px], tint, target.hasAlpha);
      continue;
    }
    const double cx = double(from) + 0.5 - a.x, cy = double(py) + 0.5 - a.y;
    // Worked out afresh for each row at its first pixel's centre, so rounding in the steps can't
    // build up from row to row.
    std::int64_t u = std::llround((u0 + dUdx * cx + dUdy * cy) * 65536);
    std::int64_t v = std::llround((v0 + dVdx * cx + dVdy * cy) * 65536);
    const int maxX = texture.width - 1, maxY = texture.height - 1;
    for (std::int64_t px = from; px <= to; ++px, u += stepU, v += stepV) {
      // The shift rounds down, so 10.75 reads texel 10; the clamp keeps centres near the border
      // from reading outside the texture.
      const int tx = int(std::clamp<std::int64_t>(u >> 16, 0, maxX));
      const int ty = int(std::clamp<std::int64_t>(v >> 16, 0, maxY));
      const std::uint32_t s = *reinterpret_cast<const std::uint32_t*>(
          reinterpret_cast<const std::uint8_t*>(texture.pixels) + std::ptrdiff_t(ty) * texture.pitch + tx * 4);
      if (plainWhite && (s >> 24) == 0xFF) row[px] = (s & 0x00FFFFFFu) | keepAlpha;
      else row[px] = BlendModulated(s, row[px], tint, target.hasAlpha);
    }
  }
}

}  // namespace

bool TriangleRasterizer::Handles(const RenderVertex* vertices, int count) {
  if (count <= 0 || count % 3 != 0) return false;
  for (int i = 1; i < count; ++i)
    if (!(vertices[i].color == vertices[0].color)) return false;
  return true;
}

void TriangleRasterizer::Draw(const PixelTarget& target, const TexelSource& texture, const RenderVertex* vertices,
                              int count) {
  if (count < 3 || !target.pixels) return;
  PixelRect clip = target.clip;
  const int x0 = std::max(clip.x, 0), y0 = std::max(clip.y, 0);
  const int x1 = std::min(clip.x + clip.w, target.width), y1 = std::min(clip.y + clip.h, target.height);
  if (x1 <= x0 || y1 <= y0) return;
  clip = {x0, y0, x1 - x0, y1 - y0};
  // An empty texture would give the texel clamp an upper limit of -1, below its lower one.
  if (texture.pixels && (texture.width <= 0 || texture.height <= 0)) return;
  const Rgba8 tint = vertices[0].color;
  if (tint.a == 0) return;
  for (int i = 0; i + 2 < count; i += 3)
    DrawTriangle(target, clip, texture, tint, vertices[i], vertices[i + 1], vertices[i + 2]);
}

}  // namespace engine
