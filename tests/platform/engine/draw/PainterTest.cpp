/*
 * Draws small pictures through Painter and cairo, turns them into sprites and measures the pixels.
 * Instead of comparing whole images, the tests look at single pixels or at the box around
 * sufficiently opaque ones, with tolerances for rounding, blur and font shapes.
 */
#include "platform/engine/draw/Painter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace engine {
namespace {

struct Px {
  int r, g, b, a;
};

// Unpacks a pixel whose red is in the lowest eight bits and whose alpha is in the highest.
Px At(const Sprite& s, int x, int y) {
  std::uint32_t v = s.Pixel(x, y);
  return {int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff), int(v >> 24)};
}

// Bounding box of pixels whose alpha passes `minAlpha`.
struct Box {
  // Starts inside out, so the first matching pixel sets all four sides. If none matches, x1 stays
  // -1, which is how a caller can tell that nothing was drawn.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Box InkBox(const Sprite& s, int minAlpha) {
  Box b;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (At(s, x, y).a >= minAlpha) b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
  return b;
}

TEST(Painter, SpritesHoldStraightRgbaInByteOrder) {
  Painter p(4, 1);
  struct Case {
    Color c;
    Px want;
  };
  const Case cases[] = {{Color::Rgb8(255, 0, 0), {255, 0, 0, 255}},
                        {Color{0, 0, 1, 0.5f}, {0, 0, 255, 128}},
                        {Color{0.2f, 0.6f, 1.0f, 0.25f}, {51, 153, 255, 64}},
                        {Color::Clear(), {0, 0, 0, 0}}};
  for (int i = 0; i < 4; ++i) {
    cairo_rectangle(p.cr(), i, 0, 1, 1);
    p.SetColor(cases[i].c);
    // SOURCE replaces the pixel, alpha included, where cairo's default operator would blend over
    // what is there.
    cairo_set_operator(p.cr(), CAIRO_OPERATOR_SOURCE);
    cairo_fill(p.cr());
  }
  auto sprite = p.ToSprite("px");
  EXPECT_EQ(sprite->name(), "px");
  for (int i = 0; i < 4; ++i) {
    // At alpha 64 one stored step is worth about four levels once divided back (255 / 64), hence
    // the wider tolerance for colour than for alpha.
    Px got = At(*sprite, i, 0), want = cases[i].want;
    // Premultiplied storage rounds; a couple of steps either way is fine.
    EXPECT_NEAR(got.r, want.r, 3) << i;
    EXPECT_NEAR(got.g, want.g, 3) << i;
    EXPECT_NEAR(got.b, want.b, 3) << i;
    EXPECT_NEAR(got.a, want.a, 1) << i;
  }
  std::vector<std::uint8_t> rgba = p.ToRgba();
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[3], 255);
  // The second pixel starts at byte 4, so its blue is byte 6.
  EXPECT_EQ(rgba[6], 255) << "blue is the third byte";
}

TEST(Painter, SoftShadowFollowsTheShapeAndItsOffset) {
  struct Case {
    double scale, dx, dy;
  };
  for (const Case c : {Case{1, 0, 0}, Case{1, 12, -6}, Case{2, 5, 5}}) {
    Painter p(200, 200);
    cairo_save(p.cr());
    cairo_scale(p.cr(), c.scale, c.scale);
    // A 20x20 square at (40, 40) in the caller's units.
    p.SoftShadow([](cairo_t* cr) { cairo_rectangle(cr, 40, 40, 20, 20); }, 6, c.dx, c.dy, Color::Black());
    cairo_restore(p.cr());
    auto s = p.ToSprite("shadow");
    Box core = InkBox(*s, 250);
    // The shape follows the cairo scale but the offset does not: at scale 2 with offset 5 the
    // centre is 50 x 2 + 5 = 105.
    double cx = 50 * c.scale + c.dx, cy = 50 * c.scale + c.dy;
    EXPECT_NEAR((core.x0 + core.x1) / 2.0, cx, 1.5) << c.scale << " " << c.dx;
    EXPECT_NEAR((core.y0 + core.y1) / 2.0, cy, 1.5) << c.scale << " " << c.dy;
    Box any = InkBox(*s, 1);
    // Half the square's side in pixels. At scale 1 the shadow must reach more than 10 and less
    // than 22 pixels from its centre.
    double half = 10 * c.scale;
    EXPECT_GT(cx - any.x0, half) << "the blur spreads past the shape";
    EXPECT_LT(cx - any.x0, half + 12) << "but not far";
  }
}

TEST(Painter, SofteningKeepsFlatColourAndBlursEdges) {
  Painter p(40, 40);
  p.Clear(Color::Rgb8(0, 128, 0));
  cairo_rectangle(p.cr(), 20, 0, 20, 40);
  p.FillColor(Color::Rgb8(255, 255, 255));
  p.Soften(2);
  auto s = p.ToSprite("soft");
  // Fifteen pixels from the colour boundary, out of the blur's reach, so the green must come back
  // exactly.
  Px flat = At(*s, 5, 20);
  EXPECT_EQ(flat.g, 128);
  EXPECT_EQ(flat.a, 255);
  Px corner = At(*s, 0, 0);
  EXPECT_EQ(corner.a, 255) << "edges of the picture do not fade out";
  // The last green column. The green has no red in it, so any red found here came from the white
  // beside it.
  Px edge = At(*s, 19, 20);
  EXPECT_GT(edge.r, 40) << "the white bleeds over the edge";
  EXPECT_LT(edge.r, 230);
}

TEST(Painter, TextAlignsOnItsAnchor) {
  for (TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
    Painter p(400, 100);
    TextStyle t;
    t.size = 40;
    t.bold = true;
    t.align = align;
    p.Text("Truco", 200, 50, t);
    Box b = InkBox(*p.ToSprite("text"), 128);
    ASSERT_GE(b.x1, 0) << "text drew nothing";
    // Picks the side of the ink that should sit at x = 200 for this alignment. The tolerance
    // leaves room for the blank margin fonts put beside a glyph.
    double anchor = align == TextAlign::Left ? b.x0 : align == TextAlign::Right ? b.x1 : (b.x0 + b.x1) / 2.0;
    EXPECT_NEAR(anchor, 200, 6) << int(align);
    EXPECT_NEAR((b.y0 + b.y1) / 2.0, 50, 5) << "capitals are centred on y";
  }
  Painter p(10, 10);
  TextStyle wide;
  wide.size = 80;
  // Measures with the style FitText returns, not the original one of size 80; the half pixel
  // allows for rounding.
  EXPECT_LE(p.TextWidth("Trucar", p.FitText("Trucar", wide, 100)), 100.5);
}

}  // namespace
}  // namespace engine
