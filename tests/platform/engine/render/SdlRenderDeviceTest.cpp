#include "platform/engine/render/SdlRenderDevice.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

namespace engine {
namespace {

// The device's own translucent fills against SDL's software renderer doing
// the same: the pixels must be identical, fractional and clipped rects too.
TEST(SdlRenderDeviceTest, TranslucentFillsBlendExactlyAsSdlDoes) {
  constexpr int kW = 64, kH = 48;
  auto device = SdlRenderDevice::CreateOffscreen(kW, kH);
  ASSERT_NE(device, nullptr);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* reference = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(reference, nullptr);
  SDL_SetRenderDrawBlendMode(reference, SDL_BLENDMODE_BLEND);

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
    if (f.clip) {
      device->SetClip(&clip);
      SDL_Rect r{clip.x, clip.y, clip.w, clip.h};
      SDL_RenderSetClipRect(reference, &r);
    } else {
      device->SetClip(nullptr);
      SDL_RenderSetClipRect(reference, nullptr);
    }
    device->Copy(0, {}, f.rect, f.colour);
    SDL_SetRenderDrawColor(reference, f.colour.r, f.colour.g, f.colour.b, f.colour.a);
    SDL_FRect r{f.rect.x, f.rect.y, f.rect.w, f.rect.h};
    SDL_RenderFillRectF(reference, &r);
  }
  PixelImage mine;
  ASSERT_TRUE(device->ReadPixels(mine));
  std::vector<std::uint8_t> theirs(size_t(kW) * kH * 4);
  ASSERT_EQ(SDL_RenderReadPixels(reference, nullptr, SDL_PIXELFORMAT_RGBA32, theirs.data(), kW * 4), 0);
  int differing = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgba8 m = mine.At(x, y);
      const std::uint8_t* t = &theirs[(size_t(y) * kW + x) * 4];
      if (m.r != t[0] || m.g != t[1] || m.b != t[2] || m.a != t[3]) ++differing;
    }
  EXPECT_EQ(differing, 0);
  SDL_DestroyRenderer(reference);
  SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace engine
