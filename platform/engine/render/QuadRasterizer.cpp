#include "platform/engine/render/QuadRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

struct Premul {
  float r = 0, g = 0, b = 0, a = 0;
};

Premul Texel(const SourcePixels& s, int x, int y) {
  // Outside the picture is transparent: the edges fade over one texel.
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return {};
  std::uint32_t p = s.pixels[size_t(y) * s.width + x];
  const auto* b = reinterpret_cast<const std::uint8_t*>(&p);
  float a = b[3] / 255.f;
  return {b[0] / 255.f * a, b[1] / 255.f * a, b[2] / 255.f * a, a};
}

Premul Bilinear(const SourcePixels& s, float tx, float ty) {
  float fx = std::floor(tx), fy = std::floor(ty);
  int x = int(fx), y = int(fy);
  float ax = tx - fx, ay = ty - fy;
  Premul p00 = Texel(s, x, y), p10 = Texel(s, x + 1, y), p01 = Texel(s, x, y + 1), p11 = Texel(s, x + 1, y + 1);
  auto mix = [&](float c00, float c10, float c01, float c11) {
    return (c00 * (1 - ax) + c10 * ax) * (1 - ay) + (c01 * (1 - ax) + c11 * ax) * ay;
  };
  return {mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g), mix(p00.b, p10.b, p01.b, p11.b),
          mix(p00.a, p10.a, p01.a, p11.a)};
}

}  // namespace

TransformedBitmap QuadRasterizer::Rasterize(const SourcePixels& source, const Affine2& toPixels, Vec2 lo, Vec2 hi,
                                            const UvRect& uv, unsigned hardEdges) {
  TransformedBitmap out;
  if (!source.pixels || source.width <= 0 || source.height <= 0 || hi.x <= lo.x || hi.y <= lo.y) return out;
  Vec2 corners[4] = {toPixels.Apply(lo), toPixels.Apply({hi.x, lo.y}), toPixels.Apply(hi), toPixels.Apply({lo.x, hi.y})};
  float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
  for (Vec2 c : corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  out.x = int(std::floor(minX));
  out.y = int(std::floor(minY));
  out.width = int(std::ceil(maxX)) - out.x;
  out.height = int(std::ceil(maxY)) - out.y;
  if (out.width <= 0 || out.height <= 0 || out.width > 8192 || out.height > 8192) {
    out.width = out.height = 0;
    return out;
  }
  out.pixels.assign(size_t(out.width) * out.height, 0);

  // Output pixel -> local -> texel: affine, so three samples give it all.
  Affine2 inv = toPixels.Inverse();
  float sx = (uv.u1 - uv.u0) * float(source.width) / (hi.x - lo.x);
  float sy = (uv.vBottom - uv.vTop) * float(source.height) / (hi.y - lo.y);
  auto texelOf = [&](float px, float py) {
    Vec2 l = inv.Apply({px, py});
    // Texel i has its centre at i.
    return Vec2{uv.u0 * float(source.width) + (l.x - lo.x) * sx - 0.5f,
                uv.vTop * float(source.height) + (hi.y - l.y) * sy - 0.5f};
  };
  Vec2 t0 = texelOf(0, 0), tdx = texelOf(1, 0) - t0, tdy = texelOf(0, 1) - t0;
  // Texels per output pixel, to know how many samples a shrink needs.
  float footprint = std::max(std::hypot(tdx.x, tdx.y), std::hypot(tdy.x, tdy.y));
  int ss = std::clamp(int(std::ceil(footprint - 0.01f)), 1, 4);
  // The quad covers texels of the uv window only; filtering stays inside it,
  // so a slice never bleeds its neighbour in.
  float uMin = std::min(uv.u0, uv.u1) * source.width, uMax = std::max(uv.u0, uv.u1) * source.width;
  float vMin = std::min(uv.vTop, uv.vBottom) * source.height, vMax = std::max(uv.vTop, uv.vBottom) * source.height;
  int iuMin = std::max(0, int(std::floor(uMin))), iuMax = std::min(source.width - 1, std::max(iuMin, int(std::ceil(uMax)) - 1));
  int ivMin = std::max(0, int(std::floor(vMin))), ivMax = std::min(source.height - 1, std::max(ivMin, int(std::ceil(vMax)) - 1));
  float fuMin = float(iuMin), fuMax = float(iuMax), fvMin = float(ivMin), fvMax = float(ivMax);

  // Which side of the texel window each quad side is (a flipped uv swaps them).
  unsigned uLowEdge = uv.u0 <= uv.u1 ? kHardLeft : kHardRight, uHighEdge = uv.u0 <= uv.u1 ? kHardRight : kHardLeft;
  unsigned vLowEdge = uv.vTop <= uv.vBottom ? kHardTop : kHardBottom;
  unsigned vHighEdge = uv.vTop <= uv.vBottom ? kHardBottom : kHardTop;
  const int n = ss * ss;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Premultiplied sums, in integers for the box filter.
      std::uint32_t sr = 0, sg = 0, sb = 0, sa = 0;
      float fr = 0, fg = 0, fb = 0, fa = 0;
      for (int j = 0; j < ss; ++j)
        for (int i = 0; i < ss; ++i) {
          float px = float(out.x + x) + (float(i) + 0.5f) / float(ss);
          float py = float(out.y + y) + (float(j) + 0.5f) / float(ss);
          float tx = t0.x + px * tdx.x + py * tdy.x;
          float ty = t0.y + px * tdx.y + py * tdy.y;
          // Outside the quad: not covered (soft edges come from the count).
          if ((tx + 0.5f < uMin && !(hardEdges & uLowEdge)) || (tx + 0.5f > uMax && !(hardEdges & uHighEdge)) ||
              (ty + 0.5f < vMin && !(hardEdges & vLowEdge)) || (ty + 0.5f > vMax && !(hardEdges & vHighEdge)))
            continue;
          if (ss > 1) {
            // Shrinking: the samples average the footprint, nearest texels serve.
            int ix = std::clamp(int(tx + 0.5f), iuMin, iuMax), iy = std::clamp(int(ty + 0.5f), ivMin, ivMax);
            std::uint32_t p = source.pixels[size_t(iy) * source.width + ix];
            const auto* b = reinterpret_cast<const std::uint8_t*>(&p);
            sr += std::uint32_t(b[0]) * b[3];
            sg += std::uint32_t(b[1]) * b[3];
            sb += std::uint32_t(b[2]) * b[3];
            sa += b[3];
          } else {
            Premul s = Bilinear(source, std::clamp(tx, fuMin, fuMax), std::clamp(ty, fvMin, fvMax));
            fr += s.r;
            fg += s.g;
            fb += s.b;
            fa += s.a;
          }
        }
      std::uint8_t rgba[4];
      if (ss > 1) {
        if (sa == 0) continue;
        rgba[0] = std::uint8_t((sr + sa / 2) / sa);
        rgba[1] = std::uint8_t((sg + sa / 2) / sa);
        rgba[2] = std::uint8_t((sb + sa / 2) / sa);
        rgba[3] = std::uint8_t((sa + std::uint32_t(n) / 2) / std::uint32_t(n));
      } else {
        if (fa <= 0) continue;
        auto byte = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
        rgba[0] = byte(fr / fa);
        rgba[1] = byte(fg / fa);
        rgba[2] = byte(fb / fa);
        rgba[3] = byte(fa);
      }
      if (rgba[3] == 0) continue;
      std::uint32_t v;
      std::memcpy(&v, rgba, 4);
      out.pixels[size_t(y) * out.width + x] = v;
    }
  }
  return out;
}

}  // namespace engine
