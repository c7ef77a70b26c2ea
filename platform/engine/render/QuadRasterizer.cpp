#include "platform/engine/render/QuadRasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace engine {
namespace {

// Premultiplied texels (each colour times alpha, and alpha times 255: all
// 0..65025) of the part of the picture the filter reads, made once per
// bitmap so the per-pixel filter is integer arithmetic on ready values.
// Texels outside the picture are transparent: the edges fade over one texel.
struct PremulWindow {
  int x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<std::array<std::uint16_t, 4>> texels;

  PremulWindow(const SourcePixels& s, int xMin, int yMin, int xMax, int yMax)
      : x0(xMin), y0(yMin), w(xMax - xMin + 1), h(yMax - yMin + 1), texels(size_t(w) * h) {
    for (int y = yMin; y <= yMax; ++y) {
      if (y < 0 || y >= s.height) continue;
      for (int x = std::max(0, xMin); x <= std::min(xMax, s.width - 1); ++x) {
        std::uint32_t p = s.pixels[size_t(y) * s.width + x];
        const auto* b = reinterpret_cast<const std::uint8_t*>(&p);
        const std::uint16_t a = b[3];
        texels[size_t(y - y0) * w + (x - x0)] = {std::uint16_t(b[0] * a), std::uint16_t(b[1] * a),
                                                 std::uint16_t(b[2] * a), std::uint16_t(a * 255)};
      }
    }
  }

  // A texel coordinate as the window's column (or row) and the weight of
  // the next one, 0..256.
  static void Split(float t, int origin, int& index, std::uint32_t& weight) {
    const float f = std::floor(t);
    index = int(f) - origin;
    weight = std::uint32_t((t - f) * 256.f + 0.5f);
  }

  // Bilinear at texel coordinates (tx, ty) inside the window less its last
  // row and column; sums of premultiplied values scaled by 65536.
  void Sample(float tx, float ty, std::uint64_t out[4]) const {
    int x, y;
    std::uint32_t wx, wy;
    Split(tx, x0, x, wx);
    Split(ty, y0, y, wy);
    Sample(x, wx, y, wy, out);
  }

  void Sample(int x, std::uint32_t wx, int y, std::uint32_t wy, std::uint64_t out[4]) const {
    const auto& p00 = texels[size_t(y) * w + x];
    const auto& p10 = texels[size_t(y) * w + x + 1];
    const auto& p01 = texels[size_t(y + 1) * w + x];
    const auto& p11 = texels[size_t(y + 1) * w + x + 1];
    for (int c = 0; c < 4; ++c) {
      const std::uint64_t top = std::uint64_t(p00[c]) * (256 - wx) + std::uint64_t(p10[c]) * wx;
      const std::uint64_t bottom = std::uint64_t(p01[c]) * (256 - wx) + std::uint64_t(p11[c]) * wx;
      out[c] = top * (256 - wy) + bottom * wy;
    }
  }
};

// Straight-alpha bytes of a filtered premultiplied sum (see PremulWindow).
std::uint32_t Unpremultiply(const std::uint64_t f[4]) {
  constexpr std::uint64_t kOpaque = 255ull * 255 * 65536;
  // Opaque sums are the common case: the same quotient, without dividing.
  static const double kOpaqueUnpremul = 255.0 / double(kOpaque);
  std::uint8_t rgba[4];
  const double unpremul = f[3] == kOpaque ? kOpaqueUnpremul : 255.0 / double(std::int64_t(f[3]));
  // Through a signed integer (the sums stay far below 2^63): the same
  // double, from the processor's plain conversion rather than the unsigned one.
  for (int c = 0; c < 3; ++c)
    rgba[c] = std::uint8_t(std::min(255.0, double(std::int64_t(f[c])) * unpremul + 0.5));
  rgba[3] = std::uint8_t((f[3] + 255 * 32768) / (255 * 65536));
  std::uint32_t v;
  std::memcpy(&v, rgba, 4);
  return v;
}

}  // namespace

TransformedBitmap QuadRasterizer::Rasterize(const SourcePixels& source, const Affine2& toPixels, Vec2 lo, Vec2 hi,
                                            const UvRect& uv, unsigned hardEdges) {
  TransformedBitmap out = Begin(source, toPixels, lo, hi);
  FillRows(source, toPixels, lo, hi, uv, hardEdges, 0, out.height, out);
  return out;
}

TransformedBitmap QuadRasterizer::Begin(const SourcePixels& source, const Affine2& toPixels, Vec2 lo, Vec2 hi) {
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
  // A corner a rounding error past a pixel's edge does not claim that pixel.
  constexpr float kSliver = 1e-3f;
  out.x = int(std::floor(minX + kSliver));
  out.y = int(std::floor(minY + kSliver));
  out.width = int(std::ceil(maxX - kSliver)) - out.x;
  out.height = int(std::ceil(maxY - kSliver)) - out.y;
  if (out.width <= 0 || out.height <= 0 || out.width > 8192 || out.height > 8192) {
    out.width = out.height = 0;
    return out;
  }
  out.pixels.assign(size_t(out.width) * out.height, 0);
  return out;
}

void QuadRasterizer::FillRows(const SourcePixels& source, const Affine2& toPixels, Vec2 lo, Vec2 hi, const UvRect& uv,
                              unsigned hardEdges, int rowFrom, int rowTo, TransformedBitmap& out) {
  rowFrom = std::max(rowFrom, 0);
  rowTo = std::min(rowTo, out.height);
  if (out.width <= 0 || rowFrom >= rowTo) return;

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
  // Magnifying (or near 1:1) filters bilinearly; the filter reads the window
  // and the next texel right and below, with weight 0 at the window's edge.
  std::optional<PremulWindow> window;
  if (ss == 1) window.emplace(source, iuMin, ivMin, iuMax + 1, ivMax + 1);
  if (ss == 1 && tdx.y == 0 && tdy.x == 0) {
    // Not turned: columns and rows are filtered apart, so the texel places
    // and weights are worked out once per column and once per row.
    struct Axis {
      bool covered;
      int index;
      std::uint32_t weight;
    };
    auto axis = [&](float t, float lowEdge, float highEdge, bool hardLow, bool hardHigh, float clampLo,
                    float clampHi, int origin) {
      Axis a{!((t + 0.5f < lowEdge && !hardLow) || (t + 0.5f > highEdge && !hardHigh)), 0, 0};
      PremulWindow::Split(std::clamp(t, clampLo, clampHi), origin, a.index, a.weight);
      return a;
    };
    std::vector<Axis> columns(size_t(out.width));
    for (int x = 0; x < out.width; ++x)
      columns[x] = axis(t0.x + (float(out.x + x) + 0.5f) * tdx.x, uMin, uMax, hardEdges & uLowEdge,
                        hardEdges & uHighEdge, fuMin, fuMax, window->x0);
    // Each window row is blended across once into column sums (kept for the
    // next output rows, which mostly read the same two rows when
    // magnifying); an output row then blends two of them down. The sums are
    // those of Sample, in 32 bits: 65025 x 256 x 256 still fits.
    const size_t w = size_t(out.width);
    std::vector<std::uint32_t> sums[2] = {std::vector<std::uint32_t>(w * 4), std::vector<std::uint32_t>(w * 4)};
    int sumsRow[2] = {-1, -1};
    // The sums of window row `index`, keeping those of `other` (the second
    // row the output row reads) if they are there.
    auto rowSums = [&](int index, int other) -> const std::uint32_t* {
      for (int k = 0; k < 2; ++k)
        if (sumsRow[k] == index) return sums[k].data();
      const int k = sumsRow[0] == other ? 1 : 0;
      sumsRow[k] = index;
      std::uint32_t* dst = sums[k].data();
      const auto* texels = window->texels.data() + size_t(index) * window->w;
      for (size_t x = 0; x < w; ++x) {
        const Axis& column = columns[x];
        if (!column.covered) continue;
        const auto& a = texels[column.index];
        const auto& b = texels[column.index + 1];
        const std::uint32_t wb = column.weight, wa = 256 - wb;
        for (int c = 0; c < 4; ++c) dst[4 * x + c] = std::uint32_t(a[c]) * wa + std::uint32_t(b[c]) * wb;
      }
      return dst;
    };
    for (int y = rowFrom; y < rowTo; ++y) {
      const Axis row = axis(t0.y + (float(out.y + y) + 0.5f) * tdy.y, vMin, vMax, hardEdges & vLowEdge,
                            hardEdges & vHighEdge, fvMin, fvMax, window->y0);
      if (!row.covered) continue;
      const std::uint32_t* top = rowSums(row.index, row.index + 1);
      const std::uint32_t* bottom = rowSums(row.index + 1, row.index);
      const std::uint32_t wb = row.weight, wt = 256 - wb;
      std::uint32_t* line = out.pixels.data() + size_t(y) * out.width;
      for (size_t x = 0; x < w; ++x) {
        if (!columns[x].covered) continue;
        std::uint64_t f[4];
        for (int c = 0; c < 4; ++c) f[c] = top[4 * x + c] * wt + bottom[4 * x + c] * wb;
        // Under half a level of alpha rounds to a transparent pixel.
        if (f[3] < 255u * 32768u) continue;
        line[x] = Unpremultiply(f);
      }
    }
    return;
  }
  if (ss > 1 && tdx.y == 0 && tdy.x == 0) {
    // Not turned, shrinking: where each sample falls (its texel column or
    // row, and whether it is inside the quad) depends on the column or the
    // row alone, so it is worked out once for each; the sums are the same.
    struct Tap {
      bool covered;
      int index;
    };
    auto taps = [&](int count, int origin, float t, float step, float low, float high, bool hardLow, bool hardHigh,
                    int clampLo, int clampHi) {
      std::vector<Tap> out(size_t(count) * ss);
      for (int k = 0; k < count; ++k)
        for (int i = 0; i < ss; ++i) {
          const float p = float(origin + k) + (float(i) + 0.5f) / float(ss);
          const float v = t + p * step;
          out[size_t(k) * ss + i] = {!((v + 0.5f < low && !hardLow) || (v + 0.5f > high && !hardHigh)),
                                     std::clamp(int(v + 0.5f), clampLo, clampHi)};
        }
      return out;
    };
    const std::vector<Tap> columns = taps(out.width, out.x, t0.x, tdx.x, uMin, uMax, hardEdges & uLowEdge,
                                          hardEdges & uHighEdge, iuMin, iuMax);
    const std::vector<Tap> rows = taps(out.height, out.y, t0.y, tdy.y, vMin, vMax, hardEdges & vLowEdge,
                                       hardEdges & vHighEdge, ivMin, ivMax);
    for (int y = rowFrom; y < rowTo; ++y) {
      const Tap* rowTaps = &rows[size_t(y) * ss];
      std::uint32_t* line = out.pixels.data() + size_t(y) * out.width;
      for (int x = 0; x < out.width; ++x) {
        const Tap* colTaps = &columns[size_t(x) * ss];
        std::uint32_t sr = 0, sg = 0, sb = 0, sa = 0;
        for (int j = 0; j < ss; ++j) {
          if (!rowTaps[j].covered) continue;
          const std::uint32_t* texels = source.pixels + size_t(rowTaps[j].index) * source.width;
          for (int i = 0; i < ss; ++i) {
            if (!colTaps[i].covered) continue;
            const auto* b = reinterpret_cast<const std::uint8_t*>(&texels[colTaps[i].index]);
            sr += std::uint32_t(b[0]) * b[3];
            sg += std::uint32_t(b[1]) * b[3];
            sb += std::uint32_t(b[2]) * b[3];
            sa += b[3];
          }
        }
        if (sa == 0) continue;
        std::uint8_t rgba[4] = {std::uint8_t((sr + sa / 2) / sa), std::uint8_t((sg + sa / 2) / sa),
                                std::uint8_t((sb + sa / 2) / sa),
                                std::uint8_t((sa + std::uint32_t(n) / 2) / std::uint32_t(n))};
        if (rgba[3] == 0) continue;
        std::memcpy(&line[x], rgba, 4);
      }
    }
    return;
  }
  // A turned quad covers a slanted band of each row: a pixel wholly beyond
  // one of its soft sides (by more than the texels a pixel spans) keeps
  // no sample, so each row is worked only across the band, with a pixel of
  // slack on both ends.
  const double slack = 0.5 * (std::abs(double(tdx.x)) + std::abs(double(tdy.x)) + std::abs(double(tdx.y)) +
                              std::abs(double(tdy.y))) + 0.01;
  auto band = [&](int y, int& from, int& to) {
    double lo = 0, hi = out.width;
    // value(x) = at + slope * x, at the centre of pixel x of row y (plus the half texel the tests add).
    auto keep = [&](double at, double slope, double bound, bool below) {
      // below: keep where value >= bound - slack; else where value <= bound + slack.
      const double limit = below ? bound - slack : bound + slack;
      if (std::abs(slope) < 1e-9) {
        if (below ? at < limit : at > limit) hi = lo;
        return;
      }
      const double x = (limit - at) / slope;
      if ((slope > 0) == below) lo = std::max(lo, std::ceil(x) - 1);
      else hi = std::min(hi, std::floor(x) + 2);
    };
    const double cx = double(out.x) + 0.5, cy = double(out.y) + y + 0.5;
    const double atU = double(t0.x) + cx * tdx.x + cy * tdy.x + 0.5;
    const double atV = double(t0.y) + cx * tdx.y + cy * tdy.y + 0.5;
    if (!(hardEdges & uLowEdge)) keep(atU, tdx.x, uMin, true);
    if (!(hardEdges & uHighEdge)) keep(atU, tdx.x, uMax, false);
    if (!(hardEdges & vLowEdge)) keep(atV, tdx.y, vMin, true);
    if (!(hardEdges & vHighEdge)) keep(atV, tdx.y, vMax, false);
    from = int(std::max(0.0, lo));
    to = int(std::min(double(out.width), hi));
  };
  for (int y = rowFrom; y < rowTo; ++y) {
    int xFrom = 0, xTo = 0;
    band(y, xFrom, xTo);
    for (int x = xFrom; x < xTo; ++x) {
      // Premultiplied sums, in integers for the box filter.
      std::uint32_t sr = 0, sg = 0, sb = 0, sa = 0;
      std::uint64_t f[4] = {0, 0, 0, 0};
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
            window->Sample(std::clamp(tx, fuMin, fuMax), std::clamp(ty, fvMin, fvMax), f);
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
        // f[3] is alpha x 255 x 65536; colours are colour x alpha x 65536.
        if (f[3] < 255u * 32768u) continue;
        out.pixels[size_t(y) * out.width + x] = Unpremultiply(f);
        continue;
      }
      if (rgba[3] == 0) continue;
      std::uint32_t v;
      std::memcpy(&v, rgba, 4);
      out.pixels[size_t(y) * out.width + x] = v;
    }
  }
}

}  // namespace engine
