#include "platform/engine/render/PixelBlend.h"

namespace engine {

// No branches, so the compiler can do several pixels at once: every pixel is
// blended and then the clear and the opaque ones are chosen as they were.
// Red and blue share one multiply in 16-bit lanes (each product fits).
// The thread sanitizer's runtime is not up yet when the loader runs a
// clone's resolver, so its builds take the one plain version.
#if defined(__SANITIZE_THREAD__)
#define TRUCO_BLEND_CLONES
#else
#define TRUCO_BLEND_CLONES __attribute__((target_clones("avx2", "default")))
#endif
TRUCO_BLEND_CLONES void BlendRow(const std::uint32_t* src, std::uint32_t* dst, int n, bool hasAlpha) {
  const std::uint32_t alphaMask = hasAlpha ? 0xFF000000u : 0;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t s = src[i], d = dst[i];
    const std::uint32_t a = s >> 24, inva = 255 - a;
    const std::uint32_t rb = ((((s & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu) +
                             ((((d & 0x00FF00FFu) * inva) >> 8) & 0x00FF00FFu);
    const std::uint32_t g = ((((s >> 8) & 0xFFu) * a) >> 8) + ((((d >> 8) & 0xFFu) * inva) >> 8);
    const std::uint32_t alpha = ((a * 255) >> 8) + (((d >> 24) * inva) >> 8);
    const std::uint32_t blended = ((alpha << 24) & alphaMask) | rb | (g << 8);
    dst[i] = a == 0 ? d : a == 255 ? (s & (0x00FFFFFFu | alphaMask)) : blended;
  }
}

// BlendModulated without its branches: a product by 255 is the value itself
// in SDL's rounding, so an opaque source's premultiplication changes nothing,
// and a clear one leaves the destination as it was.
TRUCO_BLEND_CLONES void BlendModulatedRow(const std::uint32_t* src, std::uint32_t* dst, int n, Rgba8 tint,
                                          bool hasAlpha) {
  const std::uint32_t tr = tint.r, tg = tint.g, tb = tint.b, ta = tint.a;
  const std::uint32_t alphaMask = hasAlpha ? 0xFFu : 0;
  auto mul = [](std::uint32_t a, std::uint32_t b) {
    const std::uint32_t t = a * b + 1;
    return ((t >> 8) + t) >> 8;
  };
  for (int i = 0; i < n; ++i) {
    const std::uint32_t s = src[i], d = dst[i];
    const std::uint32_t sa = mul(s >> 24, ta), inva = 255 - sa;
    const std::uint32_t sr = mul(mul((s >> 16) & 0xFFu, tr), sa), sg = mul(mul((s >> 8) & 0xFFu, tg), sa),
                        sb = mul(mul(s & 0xFFu, tb), sa);
    const std::uint32_t r = std::min(sr + mul(inva, (d >> 16) & 0xFFu), 255u),
                        g = std::min(sg + mul(inva, (d >> 8) & 0xFFu), 255u),
                        b = std::min(sb + mul(inva, d & 0xFFu), 255u);
    const std::uint32_t a = std::min(sa + mul(inva, d >> 24), 255u) & alphaMask;
    const std::uint32_t blended = (a << 24) | (r << 16) | (g << 8) | b;
    dst[i] = sa == 0 ? d : blended;
  }
}

// SDL's blend of a fill: the colour premultiplied, then source + destination
// x (1 - alpha). Two channels at once in 16-bit lanes, each product divided
// by 255 exactly as (x + (x >> 8) + 1) >> 8 does for x up to 255 x 255
// (a dimmer is two million pixels).
TRUCO_BLEND_CLONES void BlendFillRow(std::uint32_t* dst, int n, Rgba8 tint, bool hasAlpha) {
  auto mul = [](unsigned a, unsigned b) { return (a * b) / 255; };
  const std::uint32_t a = tint.a, inva = 255 - a;
  const std::uint32_t sourceRB = (mul(tint.r, a) << 16) | mul(tint.b, a);
  const std::uint32_t sourceAG = ((hasAlpha ? a : 0) << 16) | mul(tint.g, a);
  const std::uint32_t maskAG = hasAlpha ? 0x00FF00FF : 0x000000FF;
  auto scale = [inva](std::uint32_t lanes) {
    const std::uint32_t t = lanes * inva;
    return ((t + ((t >> 8) & 0x00FF00FF) + 0x00010001) >> 8) & 0x00FF00FF;
  };
  for (int i = 0; i < n; ++i) {
    const std::uint32_t d = dst[i];
    dst[i] = ((sourceAG + scale((d >> 8) & maskAG)) << 8) | (sourceRB + scale(d & 0x00FF00FF));
  }
}

}  // namespace engine
