#include "platform/engine/render/QuadRasterizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace engine {
namespace {

std::uint32_t Pack(int r, int g, int b, int a) {
  const std::uint8_t bytes[4] = {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)};
  std::uint32_t v;
  std::memcpy(&v, bytes, 4);
  return v;
}

int Channel(std::uint32_t v, int c) { return reinterpret_cast<const std::uint8_t*>(&v)[c]; }

// A w x h picture filling the local rect (0,0)..(w,h) (y up), drawn at `scale`
// and turned by `degrees` about its corner, then moved well inside the bitmap frame.
TransformedBitmap Draw(const std::vector<std::uint32_t>& pixels, int w, int h, float scale, float degrees = 0) {
  SourcePixels src{w, h, pixels.data()};
  Affine2 flip{scale, 0, 0, -scale, 400, 400};
  Affine2 m = degrees == 0 ? flip : flip * Affine2::RotateDegrees(degrees);
  return QuadRasterizer::Rasterize(src, m, {0, 0}, {float(w), float(h)}, {});
}

std::uint32_t At(const TransformedBitmap& b, int x, int y) { return b.pixels[size_t(y) * b.width + x]; }

TEST(QuadRasterizerTest, AFlatPictureKeepsItsColourAtEveryScaleAndTurn) {
  struct Case {
    float scale, degrees;
  };
  const Case cases[] = {{1, 0}, {3.5f, 0}, {6.25f, 0}, {0.3f, 0}, {2.5f, 30}, {0.5f, 45}};
  // Straight alpha must survive the premultiplied filtering unchanged.
  const std::uint32_t colours[] = {Pack(200, 30, 40, 255), Pack(20, 90, 250, 128), Pack(255, 255, 255, 10)};
  for (std::uint32_t colour : colours)
    for (const Case& c : cases) {
      std::vector<std::uint32_t> flat(32 * 24, colour);
      TransformedBitmap b = Draw(flat, 32, 24, c.scale, c.degrees);
      ASSERT_GT(b.width, 0);
      const std::uint32_t centre = At(b, b.width / 2, b.height / 2);
      for (int ch = 0; ch < 4; ++ch)
        EXPECT_NEAR(Channel(centre, ch), Channel(colour, ch), 1)
            << "scale " << c.scale << " turn " << c.degrees << " channel " << ch;
    }
}

TEST(QuadRasterizerTest, MagnifyingBlendsNeighboursInOrder) {
  // Black on the left, white on the right: across the middle row the grey
  // rises from black to white and never falls back.
  std::vector<std::uint32_t> two{Pack(0, 0, 0, 255), Pack(255, 255, 255, 255)};
  TransformedBitmap b = Draw(two, 2, 1, 40);
  ASSERT_EQ(b.width, 80);
  const int y = b.height / 2;
  EXPECT_LE(Channel(At(b, 2, y), 0), 2);
  EXPECT_GE(Channel(At(b, 77, y), 0), 253);
  EXPECT_NEAR(Channel(At(b, 40, y), 0), 128, 8);
  for (int x = 1; x < b.width; ++x) EXPECT_GE(Channel(At(b, x, y), 0), Channel(At(b, x - 1, y), 0)) << x;
}

TEST(QuadRasterizerTest, TheUnturnedPathMatchesTheGeneralOne) {
  // The same magnification with a turn too small to move any sample takes
  // the general per-pixel path; both must give the same picture.
  std::mt19937 random(7);
  std::vector<std::uint32_t> noise(16 * 12);
  for (auto& p : noise) p = Pack(random() % 256, random() % 256, random() % 256, random() % 2 ? 255 : random() % 256);
  for (float scale : {1.f, 2.5f, 7.f}) {
    TransformedBitmap straight = Draw(noise, 16, 12, scale);
    TransformedBitmap nudged = Draw(noise, 16, 12, scale, 1e-6f);
    ASSERT_EQ(straight.width, nudged.width);
    ASSERT_EQ(straight.height, nudged.height);
    int differing = 0;
    for (size_t i = 0; i < straight.pixels.size(); ++i)
      for (int ch = 0; ch < 4; ++ch)
        if (std::abs(Channel(straight.pixels[i], ch) - Channel(nudged.pixels[i], ch)) > 1) ++differing;
    EXPECT_EQ(differing, 0) << "scale " << scale;
  }
}

TEST(QuadRasterizerTest, ABitmapMadeInBandsOfRowsEqualsOneMadeWhole) {
  std::mt19937 random(11);
  std::vector<std::uint32_t> noise(20 * 14);
  for (auto& p : noise) p = Pack(random() % 256, random() % 256, random() % 256, random() % 2 ? 255 : random() % 256);
  SourcePixels src{20, 14, noise.data()};
  struct Case {
    float scale, degrees;
    int band;
  };
  // Unturned magnified (the row-sum path), turned, shrunk; bands of odd sizes.
  const Case cases[] = {{3.5f, 0, 7}, {3.5f, 0, 1}, {2.5f, 30, 5}, {0.4f, 0, 3}, {0.6f, 45, 4}};
  for (const Case& c : cases) {
    Affine2 m = Affine2{c.scale, 0, 0, -c.scale, 0, 0} * Affine2::RotateDegrees(c.degrees);
    const Vec2 lo{0, 0}, hi{20, 14};
    const UvRect uv{0.1f, 0, 0.9f, 1};
    TransformedBitmap whole = QuadRasterizer::Rasterize(src, m, lo, hi, uv, kHardLeft);
    TransformedBitmap banded = QuadRasterizer::Begin(src, m, lo, hi);
    ASSERT_EQ(banded.width, whole.width);
    ASSERT_EQ(banded.height, whole.height);
    EXPECT_EQ(banded.x, whole.x);
    EXPECT_EQ(banded.y, whole.y);
    for (int y = 0; y < banded.height; y += c.band)
      QuadRasterizer::FillRows(src, m, lo, hi, uv, kHardLeft, y, y + c.band, banded);
    EXPECT_EQ(banded.pixels, whole.pixels) << "scale " << c.scale << " turn " << c.degrees;
  }
}

}  // namespace
}  // namespace engine
