/*
 * Draws lists of triangles into a small in-memory canvas and checks the resulting pixels. The
 * first test compares shapes made of edge-sharing triangles with distances that Inside works out
 * separately from the rasterizer. The second draws a textured quad straight, turned and clipped,
 * and looks for the expected texel at each place. Each shape or case gets a fresh canvas, since
 * the checks rely on a black start.
 */
#include "platform/engine/render/TriangleRasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/core/Math.h"

namespace engine {
namespace {

constexpr int kW = 96, kH = 80;

struct Canvas {
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kW * kH, 0xFF000000u);
  // The target points into this canvas's own pixels, so the canvas must outlive it. The row pitch
  // is in bytes, four per pixel, and the clip starts as the whole canvas.
  PixelTarget Target() { return {pixels.data(), kW * 4, kW, kH, true, {0, 0, kW, kH}}; }
  std::uint32_t At(int x, int y) const { return pixels[size_t(y) * kW + x]; }
};

RenderVertex V(float x, float y, Rgba8 c, float u = 0, float v = 0) { return {x, y, c, u, v}; }

// The renderer's quad: corners top left, top right, bottom right, bottom left.
void Quad(std::vector<RenderVertex>& out, Vec2 centre, Vec2 half, float degrees, Rgba8 c) {
  const float r = degrees * 3.14159265f / 180.f, cs = std::cos(r), sn = std::sin(r);
  auto at = [&](float x, float y) { return Vec2{centre.x + x * cs - y * sn, centre.y + x * sn + y * cs}; };
  const Vec2 p[4] = {at(-half.x, -half.y), at(half.x, -half.y), at(half.x, half.y), at(-half.x, half.y)};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Both triangles use corners 0 and 2, so the diagonal is shared exactly.
  for (int i : {0, 1, 2, 0, 2, 3}) out.push_back(V(p[i].x, p[i].y, c, uv[i][0], uv[i][1]));
}

// A radial fill's fan: slices from the centre to points on the rect's edge.
void Fan(std::vector<RenderVertex>& out, Vec2 centre, Vec2 half, float sweepDegrees, Rgba8 c) {
  std::vector<Vec2> rim;
  // Steps of 45 degrees put a point on each corner the sweep passes, so no slice cuts one off. The
  // last angle is clamped: a sweep of 100 gives 0, 45, 90 and 100, three slices.
  for (float a = 0;; a += 45) {
    const float d = std::min(a, sweepDegrees) * 3.14159265f / 180.f;
    // Dividing by the larger of the two moves the point from the circle to a square: at 45 degrees
    // both are 0.707, giving (1, -1), the top right corner once scaled by half.
    const float k = std::max(std::abs(std::sin(d)), std::abs(std::cos(d)));
    rim.push_back({centre.x + std::sin(d) / k * half.x, centre.y - std::cos(d) / k * half.y});
    if (a >= sweepDegrees) break;
  }
  for (size_t i = 0; i + 1 < rim.size(); ++i) {
    out.push_back(V(centre.x, centre.y, c));
    out.push_back(V(rim[i].x, rim[i].y, c));
    out.push_back(V(rim[i + 1].x, rim[i + 1].y, c));
  }
}

// Signed distance of a pixel centre inside a triangle (negative outside).
float Inside(const RenderVertex* t, float px, float py) {
  float area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x);
  float worst = 1e9f;
  for (int i = 0; i < 3; ++i) {
    const RenderVertex &a = t[i], &b = t[(i + 1) % 3];
    const float e = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
    // Dividing by the edge's length makes this a distance in pixels. The sign of the area evens
    // out the winding, so inside is positive for either vertex order.
    worst = std::min(worst, (area > 0 ? e : -e) / std::hypot(b.x - a.x, b.y - a.y));
  }
  return worst;
}

// Pieces that share edges, drawn half see-through over black: a pixel drawn
// once is 128, twice 192. Every centre clearly inside a piece is drawn once,
// every one clearly outside all of them not at all (corners are placed to a
// sixteenth of a pixel).
TEST(TriangleRasterizerTest, PiecesSharingEdgesCoverEachPixelOnce) {
  const Rgba8 half{255, 255, 255, 128};
  struct Shape {
    std::string name;
    std::vector<RenderVertex> v;
  };
  std::vector<Shape> shapes;
  for (float degrees : {0.f, 7.f, 30.f, 45.f, 90.f, 133.f, 181.f, 300.f}) {
    Shape s{"quad turned " + std::to_string(degrees), {}};
    Quad(s.v, {47.3f, 39.6f}, {25.25f, 31.5f}, degrees, half);
    shapes.push_back(s);
  }
  for (float sweep : {360.f, 250.f, 100.f, 10.f}) {
    Shape s{"fan of " + std::to_string(sweep), {}};
    Fan(s.v, {48.5f, 40.25f}, {30.f, 25.5f}, sweep, half);
    shapes.push_back(s);
  }
  Shape sliver{"sliver", {V(10, 10, half), V(80.5f, 11, half), V(10.2f, 12.1f, half)}};
  shapes.push_back(sliver);
  Shape grid{"grid of quads on whole and half pixels", {}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) {
      // Columns start at 4, 24.5, 45 and 65.5. The edge at 24.5 runs exactly through the centres
      // of pixel column 24, where just one of the two neighbours may draw.
      const float x0 = 4 + i * 20.5f, y0 = 6 + j * 22.5f, x1 = x0 + 20.5f, y1 = y0 + 22.5f;
      for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}})
        grid.v.push_back(V(x, y, half));
    }
  shapes.push_back(grid);

  for (const Shape& shape : shapes) {
    Canvas canvas;
    ASSERT_TRUE(TriangleRasterizer::Handles(shape.v.data(), int(shape.v.size())));
    TriangleRasterizer::Draw(canvas.Target(), {}, shape.v.data(), int(shape.v.size()));
    int drawn = 0, twice = 0, missed = 0, stray = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const unsigned red = (canvas.At(x, y) >> 16) & 0xFF;
        twice += red > 128;
        drawn += red == 128;
        float inside = -1e9f;
        for (size_t t = 0; t + 2 < shape.v.size(); t += 3)
          inside = std::max(inside, Inside(&shape.v[t], x + 0.5f, y + 0.5f));
        // Centres within 0.07 of an edge, just over a sixteenth, may go either way here; drawing
        // twice counts anywhere.
        if (inside > 0.07f) missed += red == 0;
        if (inside < -0.07f) stray += red != 0;
      }
    EXPECT_GT(drawn, 0) << shape.name;
    EXPECT_EQ(twice, 0) << shape.name;
    EXPECT_EQ(missed, 0) << shape.name;
    EXPECT_EQ(stray, 0) << shape.name;
  }
}

TEST(TriangleRasterizerTest, TexelsAreTakenNearestAcrossTurnsAndClip) {
  // A 16x12 picture of distinct opaque texels.
  constexpr int kTw = 16, kTh = 12;
  std::vector<std::uint32_t> texels(kTw * kTh);
  // The multiplier is odd, so the low 24 bits differ for each i. Texel 0 comes out black, like the
  // canvas.
  for (int i = 0; i < kTw * kTh; ++i) texels[i] = 0xFF000000u | std::uint32_t(i * 2654435761u & 0xFFFFFFu);
  const TexelSource source{texels.data(), kTw * 4, kTw, kTh};
  const Rgba8 white{255, 255, 255, 255};
  auto texel = [&](int x, int y) { return texels[size_t(y) * kTw + x]; };

  // Placed 1:1 on whole pixels: a copy. Turned a quarter: the picture turned.
  {
    Canvas canvas;
    std::vector<RenderVertex> v;
    Quad(v, {30, 20}, {kTw / 2.f, kTh / 2.f}, 0, white);
    TriangleRasterizer::Draw(canvas.Target(), source, v.data(), int(v.size()));
    for (int y = 0; y < kTh; ++y)
      for (int x = 0; x < kTw; ++x) ASSERT_EQ(canvas.At(22 + x, 14 + y), texel(x, y)) << x << "," << y;
    EXPECT_EQ(canvas.At(21, 14), 0xFF000000u);
    EXPECT_EQ(canvas.At(22 + kTw, 14), 0xFF000000u);
  }
  {
    Canvas canvas;
    std::vector<RenderVertex> v;
    // The turn sends an offset (x, y) from the centre to (-y, x), so texel (0, 0) lands on pixel
    // (55, 32) and each row becomes a column.
    Quad(v, {50, 40}, {kTw / 2.f, kTh / 2.f}, 90, white);
    TriangleRasterizer::Draw(canvas.Target(), source, v.data(), int(v.size()));
    // Turned clockwise on screen: the picture's left column becomes its top row.
    for (int y = 0; y < kTh; ++y)
      for (int x = 0; x < kTw; ++x) ASSERT_EQ(canvas.At(50 + kTh / 2 - 1 - y, 40 - kTw / 2 + x), texel(x, y)) << x << "," << y;
  }
  {
    Canvas canvas;
    PixelTarget target = canvas.Target();
    target.clip = {25, 16, 5, 4};
    std::vector<RenderVertex> v;
    Quad(v, {30, 20}, {kTw / 2.f, kTh / 2.f}, 0, white);
    TriangleRasterizer::Draw(target, source, v.data(), int(v.size()));
    int changed = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) changed += canvas.At(x, y) != 0xFF000000u;
    EXPECT_EQ(changed, 5 * 4);
    // The clip starts 3 columns and 2 rows into the quad, whose corner is at (22, 14); clipping
    // must not shift the texels.
    EXPECT_EQ(canvas.At(25, 16), texel(3, 2));
  }
}

}  // namespace
}  // namespace engine
