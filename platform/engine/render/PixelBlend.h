#pragma once
// SDL's software blends on 0xAARRGGBB words (ARGB8888; XRGB8888 targets get
// 0 for alpha), rounded exactly as SDL rounds them, so that what the device
// draws itself looks as SDL would have drawn it.

#include <algorithm>
#include <cstdint>

#include "platform/engine/render/RenderDevice.h"

namespace engine {

// a x b / 255 as SDL's modulated blits round it.
inline unsigned MulDiv255(unsigned a, unsigned b) {
  const unsigned t = a * b + 1;
  return ((t >> 8) + t) >> 8;
}

// A straight-alpha source pixel tinted by `tint` (colour and alpha
// modulation) and blended over `d`: SDL's modulated copy.
inline std::uint32_t BlendModulated(std::uint32_t s, std::uint32_t d, Rgba8 tint, bool hasAlpha) {
  const unsigned sa = MulDiv255(s >> 24, tint.a);
  if (sa == 0) return d;
  unsigned sr = MulDiv255((s >> 16) & 0xFF, tint.r), sg = MulDiv255((s >> 8) & 0xFF, tint.g),
           sb = MulDiv255(s & 0xFF, tint.b);
  if (sa < 255) {
    sr = MulDiv255(sr, sa);
    sg = MulDiv255(sg, sa);
    sb = MulDiv255(sb, sa);
  }
  const unsigned inva = 255 - sa;
  const unsigned r = sr + MulDiv255(inva, (d >> 16) & 0xFF), g = sg + MulDiv255(inva, (d >> 8) & 0xFF),
                 b = sb + MulDiv255(inva, d & 0xFF);
  const unsigned da = hasAlpha ? sa + MulDiv255(inva, d >> 24) : 0;
  return (std::min(da, 255u) << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
}

// `n` source pixels tinted by `tint` and blended over `dst`, each exactly as
// BlendModulated blends it. Vectorised.
void BlendModulatedRow(const std::uint32_t* src, std::uint32_t* dst, int n, Rgba8 tint, bool hasAlpha);

// `tint` filled over `n` pixels as SDL's blended fill rect does. Vectorised.
void BlendFillRow(std::uint32_t* dst, int n, Rgba8 tint, bool hasAlpha);

// `n` straight-alpha source pixels blended over `dst` as SDL's plain (not
// modulated) 1:1 blended blit does: clear ones skipped, opaque ones copied,
// the rest x alpha / 256 + destination x (255 - alpha) / 256. Vectorised.
void BlendRow(const std::uint32_t* src, std::uint32_t* dst, int n, bool hasAlpha);

}  // namespace engine
