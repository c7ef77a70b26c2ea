#include "platform/engine/render/SdlRenderDevice.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/engine/core/Math.h"
#include "platform/engine/render/PixelBlend.h"

namespace engine {
namespace {

// The device beside SDL's own software renderer on a surface of the same
// size, to draw the same things on both and compare.
struct BesideSdl {
  BesideSdl(int w, int h) : w(w), h(h), device(SdlRenderDevice::CreateOffscreen(w, h)) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    reference = SDL_CreateSoftwareRenderer(surface);
    if (reference) SDL_SetRenderDrawBlendMode(reference, SDL_BLENDMODE_BLEND);
  }
  ~BesideSdl() {
    if (reference) SDL_DestroyRenderer(reference);
    SDL_FreeSurface(surface);
  }
  void Clip(const PixelRect* clip) {
    device->SetClip(clip);
    if (!clip) {
      SDL_RenderSetClipRect(reference, nullptr);
      return;
    }
    SDL_Rect r{clip->x, clip->y, clip->w, clip->h};
    SDL_RenderSetClipRect(reference, &r);
  }
  // The largest difference of a channel between the two, or -1 when one cannot be read.
  int WorstDifference() {
    PixelImage mine;
    std::vector<std::uint8_t> theirs(size_t(w) * h * 4);
    if (!device->ReadPixels(mine) ||
        SDL_RenderReadPixels(reference, nullptr, SDL_PIXELFORMAT_RGBA32, theirs.data(), w * 4) != 0)
      return -1;
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Rgba8 m = mine.At(x, y);
        const std::uint8_t* t = &theirs[(size_t(y) * w + x) * 4];
        worst = std::max({worst, std::abs(m.r - t[0]), std::abs(m.g - t[1]), std::abs(m.b - t[2]), std::abs(m.a - t[3])});
      }
    return worst;
  }

  int w, h;
  std::unique_ptr<SdlRenderDevice> device;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* reference = nullptr;
};

// The device's own translucent fills against SDL's software renderer doing
// the same: the pixels must be identical, fractional and clipped rects too.
TEST(SdlRenderDeviceTest, TranslucentFillsBlendExactlyAsSdlDoes) {
  BesideSdl both(64, 48);
  ASSERT_NE(both.device, nullptr);
  ASSERT_NE(both.reference, nullptr);
  auto& device = both.device;
  SDL_Renderer* reference = both.reference;

  struct Fill {
    FloatRect rect;
    Rgba8 colour;
    bool clip;
  };
  const PixelRect clip{10, 5, 30, 20};
  const Fill fills[] = {
      {{0, 0, 64, 48}, {30, 120, 200, 255}, false},     // opaque backdrop
      {{5.7f, 3.2f, 20.6f, 30.9f}, {250, 20, 10, 255}, false},
      {{0, 0, 64, 48}, {0, 0, 0, 128}, false},           // the dialog dimmer
      {{12.5f, 8.5f, 40, 30}, {255, 255, 255, 77}, false},
      {{0, 0, 64, 48}, {200, 180, 20, 1}, true},         // clipped, nearly clear
      {{20, 2, 0.4f, 40}, {10, 250, 90, 200}, false},    // thinner than a pixel: one column
      {{-8, -8, 30, 30}, {90, 40, 160, 254}, true},
  };
  for (const Fill& f : fills) {
    both.Clip(f.clip ? &clip : nullptr);
    device->Copy(0, {}, f.rect, f.colour);
    SDL_SetRenderDrawColor(reference, f.colour.r, f.colour.g, f.colour.b, f.colour.a);
    SDL_FRect r{f.rect.x, f.rect.y, f.rect.w, f.rect.h};
    SDL_RenderFillRectF(reference, &r);
  }
  EXPECT_EQ(both.WorstDifference(), 0);
}

// Tinted and faded textures copied 1:1 go the device's own way too; they
// must match SDL's modulated blits to within one level.
// The vectorised row gives every pixel its one-at-a-time blend: every
// source alpha under tints of every kind of alpha, and seeded random words.
TEST(SdlRenderDeviceTest, AModulatedRowBlendsEachPixelAsAlone) {
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  std::vector<std::uint32_t> src, dst;
  for (unsigned a = 0; a < 256; ++a)
    for (int k = 0; k < 4; ++k) {
      src.push_back((a << 24) | (next() & 0xFFFFFF));
      dst.push_back(next());
    }
  for (int i = 0; i < 3000; ++i) {
    src.push_back(next());
    dst.push_back(next());
  }
  std::vector<Rgba8> tints{{255, 255, 255, 255}, {14, 26, 36, 220}, {0, 0, 0, 0}, {255, 255, 255, 1}};
  for (int i = 0; i < 40; ++i) {
    const std::uint32_t t = next();
    tints.push_back({std::uint8_t(t), std::uint8_t(t >> 8), std::uint8_t(t >> 16), std::uint8_t(i % 2 ? 255 : t >> 24)});
  }
  for (bool hasAlpha : {true, false})
    for (const Rgba8& tint : tints) {
      std::vector<std::uint32_t> row = dst;
      BlendModulatedRow(src.data(), row.data(), int(row.size()), tint, hasAlpha);
      for (size_t i = 0; i < row.size(); ++i)
        ASSERT_EQ(row[i], BlendModulated(src[i], dst[i], tint, hasAlpha))
            << std::hex << src[i] << " over " << dst[i] << " tint alpha " << std::dec << int(tint.a);
    }
}

TEST(SdlRenderDeviceTest, ModulatedCopiesBlendAsSdlDoes) {
  constexpr int kW = 64, kH = 48, kT = 20;
  BesideSdl both(kW, kH);
  ASSERT_NE(both.device, nullptr);
  ASSERT_NE(both.reference, nullptr);
  auto& device = both.device;
  SDL_Renderer* reference = both.reference;

  // A picture with every kind of alpha, and an opaque one.
  std::vector<std::uint32_t> rgba(kT * kT), opaque(kT * kT);
  for (int i = 0; i < kT * kT; ++i) {
    const std::uint8_t px[4] = {std::uint8_t(i * 7), std::uint8_t(255 - i), std::uint8_t(i * 13), std::uint8_t(i * 37)};
    std::memcpy(&rgba[i], px, 4);
    const std::uint8_t po[4] = {std::uint8_t(i * 3), std::uint8_t(i * 11), std::uint8_t(200), 255};
    std::memcpy(&opaque[i], po, 4);
  }
  struct Picture {
    TextureId mine;
    SDL_Texture* theirs;
    bool opaque;
  };
  auto make = [&](const std::vector<std::uint32_t>& pixels, bool isOpaque) {
    SDL_Texture* t = SDL_CreateTexture(reference, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kT, kT);
    SDL_UpdateTexture(t, nullptr, pixels.data(), kT * 4);
    return Picture{device->CreateTexture(kT, kT, pixels.data()), t, isOpaque};
  };
  const Picture pictures[2] = {make(rgba, false), make(opaque, true)};

  device->Copy(0, {}, {0, 0, kW, kH}, {40, 160, 90, 255});
  SDL_SetRenderDrawColor(reference, 40, 160, 90, 255);
  SDL_RenderClear(reference);
  struct Draw {
    int picture;
    FloatRect dest;
    Rgba8 tint;
    bool clip;
  };
  const PixelRect clip{8, 6, 30, 25};
  const Draw draws[] = {
      {0, {3, 4, kT, kT}, {255, 255, 255, 128}, false},
      {1, {30.6f, 2.2f, kT, kT}, {255, 255, 255, 77}, false},
      {1, {10, 20, kT, kT}, {200, 100, 50, 255}, false},  // tinted, opaque: no blending
      {0, {25, 25, kT, kT}, {90, 255, 180, 200}, true},
      {0, {-5, -6, kT, kT}, {255, 255, 255, 1}, false},
      {1, {50, 35, kT, kT}, {255, 255, 255, 254}, true},
  };
  for (const Draw& d : draws) {
    const Picture& p = pictures[d.picture];
    both.Clip(d.clip ? &clip : nullptr);
    device->Copy(p.mine, {0, 0, kT, kT}, d.dest, d.tint);
    SDL_SetTextureColorMod(p.theirs, d.tint.r, d.tint.g, d.tint.b);
    SDL_SetTextureAlphaMod(p.theirs, d.tint.a);
    SDL_SetTextureBlendMode(p.theirs, p.opaque && d.tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_FRect r{d.dest.x, d.dest.y, d.dest.w, d.dest.h};
    SDL_RenderCopyF(reference, p.theirs, nullptr, &r);
  }
  const int worst = both.WorstDifference();
  EXPECT_GE(worst, 0);
  EXPECT_LE(worst, 1);
  SDL_DestroyTexture(pictures[0].theirs);
  SDL_DestroyTexture(pictures[1].theirs);
}

// Plain blended copies (a card, a portrait's frame) go the device's own way
// as well, and come out as SDL's own blitter makes them.
TEST(SdlRenderDeviceTest, BlendedCopiesMatchSdl) {
  constexpr int kW = 80, kH = 60, kT = 33;  // odd sizes: rows that do not fill whole vectors
  BesideSdl both(kW, kH);
  ASSERT_NE(both.device, nullptr);
  ASSERT_NE(both.reference, nullptr);
  std::vector<std::uint32_t> rgba(kT * kT);
  for (int i = 0; i < kT * kT; ++i) {
    // Every alpha, clear and opaque included.
    const std::uint8_t px[4] = {std::uint8_t(i * 7), std::uint8_t(255 - i * 3), std::uint8_t(i * 13),
                                std::uint8_t(i % 5 == 0 ? 255 : i % 7 == 0 ? 0 : i * 37)};
    std::memcpy(&rgba[i], px, 4);
  }
  const TextureId mine = both.device->CreateTexture(kT, kT, rgba.data());
  SDL_Texture* theirs = SDL_CreateTexture(both.reference, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kT, kT);
  std::vector<std::uint32_t> argb(kT * kT);
  SDL_ConvertPixels(kT, kT, SDL_PIXELFORMAT_RGBA32, rgba.data(), kT * 4, SDL_PIXELFORMAT_ARGB8888, argb.data(), kT * 4);
  SDL_UpdateTexture(theirs, nullptr, argb.data(), kT * 4);
  SDL_SetTextureBlendMode(theirs, SDL_BLENDMODE_BLEND);
  both.device->Copy(0, {}, {0, 0, kW, kH}, {40, 160, 90, 255});
  SDL_SetRenderDrawColor(both.reference, 40, 160, 90, 255);
  SDL_RenderClear(both.reference);
  // A translucent ground, so destination alpha takes part too.
  both.device->Copy(0, {}, {0, 0, kW / 2, kH}, {200, 10, 10, 100});
  SDL_SetRenderDrawColor(both.reference, 200, 10, 10, 100);
  SDL_FRect half{0, 0, kW / 2, kH};
  SDL_RenderFillRectF(both.reference, &half);
  const PixelRect clip{6, 9, 50, 30};
  const struct {
    FloatRect dest;
    bool clip;
  } draws[] = {{{2, 3, kT, kT}, false}, {{30.6f, 20.2f, kT, kT}, false}, {{20, 10, kT, kT}, true},
               {{-7, 40, kT, kT}, false}, {{60, -5, kT, kT}, true}};
  for (const auto& d : draws) {
    both.Clip(d.clip ? &clip : nullptr);
    both.device->Copy(mine, {0, 0, kT, kT}, d.dest, {255, 255, 255, 255});
    SDL_FRect r{d.dest.x, d.dest.y, d.dest.w, d.dest.h};
    SDL_RenderCopyF(both.reference, theirs, nullptr, &r);
  }
  both.Clip(nullptr);
  EXPECT_EQ(both.WorstDifference(), 0);
  SDL_DestroyTexture(theirs);
}

// Triangles go the device's own way on a software target; beside SDL's own
// triangle fill, a turned, tinted, clipped picture must come out the same
// but for the odd pixel on an edge or a texel boundary (both sample nearest).
TEST(SdlRenderDeviceTest, TrianglesFillAsSdlDoes) {
  constexpr int kW = 160, kH = 100, kT = 24;
  BesideSdl both(kW, kH);
  ASSERT_NE(both.device, nullptr);
  ASSERT_NE(both.reference, nullptr);
  auto& device = both.device;
  SDL_Renderer* reference = both.reference;
  std::vector<std::uint32_t> rgba(kT * kT);
  for (int i = 0; i < kT * kT; ++i) {
    // Blocks of 3x3 texels, so nearest sampling rarely lands on a boundary.
    const int block = (i % kT) / 3 + (i / kT) / 3 * 8;
    const std::uint8_t px[4] = {std::uint8_t(block * 29), std::uint8_t(255 - block * 7), std::uint8_t(block * 53),
                                std::uint8_t(block % 3 == 0 ? 255 : 90 + block)};
    std::memcpy(&rgba[i], px, 4);
  }
  const TextureId mine = device->CreateTexture(kT, kT, rgba.data());
  SDL_Texture* theirs = SDL_CreateTexture(reference, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kT, kT);
  SDL_UpdateTexture(theirs, nullptr, rgba.data(), kT * 4);
  SDL_SetTextureBlendMode(theirs, SDL_BLENDMODE_BLEND);

  device->Copy(0, {}, {0, 0, kW, kH}, {40, 160, 90, 255});
  SDL_SetRenderDrawColor(reference, 40, 160, 90, 255);
  SDL_RenderClear(reference);
  struct Draw {
    Vec2 centre;
    float scale, degrees;
    Rgba8 tint;
    bool textured, clip;
  };
  const PixelRect clip{20, 10, 120, 72};
  const Draw draws[] = {
      {{25, 25}, 1.f, 0, {255, 255, 255, 255}, true, false},
      {{75, 30}, 1.6f, 30, {255, 255, 255, 255}, true, false},
      {{130, 35}, 1.2f, 200, {200, 120, 255, 180}, true, true},
      {{40, 75}, 0.7f, 75, {255, 255, 255, 255}, true, true},
      {{105, 75}, 1.5f, 15, {250, 30, 20, 100}, false, false},
  };
  for (const Draw& d : draws) {
    const float r = d.degrees * 3.14159265f / 180.f, cs = std::cos(r) * d.scale, sn = std::sin(r) * d.scale;
    const float h = kT / 2.f;
    auto at = [&](float x, float y) { return Vec2{d.centre.x + x * cs - y * sn, d.centre.y + x * sn + y * cs}; };
    const Vec2 p[4] = {at(-h, -h), at(h, -h), at(h, h), at(-h, h)};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<RenderVertex> v;
    std::vector<SDL_Vertex> sv;
    for (int i : {0, 1, 2, 0, 2, 3}) {
      v.push_back({p[i].x, p[i].y, d.tint, uv[i][0], uv[i][1]});
      sv.push_back({{p[i].x, p[i].y}, {d.tint.r, d.tint.g, d.tint.b, d.tint.a}, {uv[i][0], uv[i][1]}});
    }
    both.Clip(d.clip ? &clip : nullptr);
    device->Triangles(d.textured ? mine : 0, v.data(), int(v.size()));
    SDL_RenderGeometry(reference, d.textured ? theirs : nullptr, sv.data(), int(sv.size()), nullptr, 0);
  }
  both.Clip(nullptr);
  PixelImage a;
  std::vector<std::uint8_t> b(size_t(kW) * kH * 4);
  ASSERT_TRUE(device->ReadPixels(a));
  ASSERT_EQ(SDL_RenderReadPixels(reference, nullptr, SDL_PIXELFORMAT_RGBA32, b.data(), kW * 4), 0);
  // SDL places its pixels half a pixel off ours (it samples at corners, we at
  // centres): a pixel matches when SDL drew the same within a pixel of it.
  // Turned half round, that is a pixel's shift, and a few pixels on texel
  // boundaries do not match.
  int differing = 0, drawn = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgba8 m = a.At(x, y);
      bool matched = false;
      for (int dy = -1; dy <= 1 && !matched; ++dy)
        for (int dx = -1; dx <= 1 && !matched; ++dx) {
          const int sx = std::clamp(x + dx, 0, kW - 1), sy = std::clamp(y + dy, 0, kH - 1);
          const std::uint8_t* t = &b[(size_t(sy) * kW + sx) * 4];
          matched = std::max({std::abs(m.r - t[0]), std::abs(m.g - t[1]), std::abs(m.b - t[2])}) <= 3;
        }
      differing += !matched;
      drawn += !(m == Rgba8{40, 160, 90, 255});
    }
  EXPECT_GT(drawn, 2000);
  EXPECT_LT(differing, drawn / 25);
  SDL_DestroyTexture(theirs);
}

// A window drawn by SDL's software renderer (no GPU) takes the same fills.
TEST(SdlRenderDeviceTest, ASoftwareWindowTakesTheTranslucentFillsToo) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  WindowOptions options;
  options.width = 64;
  options.height = 48;
  options.vsync = false;
  auto device = SdlRenderDevice::CreateWindowed(options);
  if (!device || !device->IsSoftware()) GTEST_SKIP() << "no software window here";
  device->Clear({0, 0, 255, 255});
  const PixelRect clip{0, 0, 32, 48};
  device->SetClip(&clip);
  device->Copy(0, {}, {0, 0, 64, 48}, {0, 0, 0, 128});
  device->SetClip(nullptr);
  PixelImage image;
  ASSERT_TRUE(device->ReadPixels(image));
  const Rgba8 dimmed = image.At(10, 10), untouched = image.At(50, 10);
  EXPECT_EQ(dimmed.b, 127);  // 255 x (255 - 128) / 255, as SDL blends
  EXPECT_EQ(dimmed.r, 0);
  EXPECT_EQ(untouched.b, 255);
}

}  // namespace
}  // namespace engine
