/*
 * Draws shapes, gradients, text and effects on an in-memory Cairo surface and exports the pixels
 * as bytes, a sprite or a PNG. Shape methods only replace the current path; Fill or Stroke then
 * paints it with the source set last, and consumes it unless told to preserve it. Grain, softening
 * and export bypass the drawing context and touch the pixel memory directly, so they flush the
 * surface first and mark it dirty after a change. Those pixels are premultiplied, a form that
 * grain must keep valid and the RGBA and sprite exports undo.
 */
#include "platform/engine/draw/Painter.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/Check.h"

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

void AddStops(cairo_pattern_t* pattern, const std::vector<GradientStop>& stops) {
  for (const GradientStop& s : stops)
    cairo_pattern_add_color_stop_rgba(pattern, s.offset, s.color.r, s.color.g, s.color.b, s.color.a);
}

// Three box passes approximate a gaussian; `radius` is the box half-width.
// Both passes walk rows in memory order (the vertical one keeps a running
// sum per column), which matters for big shadows.
void BoxBlurA8(std::vector<float>& a, int w, int h, int radius) {
  if (radius < 1 || w <= 0 || h <= 0) return;
  std::vector<float> tmp(a.size());
  std::vector<float> acc(static_cast<size_t>(w), 0.f);
  // A box of half-width radius covers 2 * radius + 1 samples, so radius 2 averages 5.
  const float scale = 1.0f / float(2 * radius + 1);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      const float* row = &a[size_t(y) * w];
      float* out = &tmp[size_t(y) * w];
      float sum = 0;
      // Primes the window for x = 0 with the edge sample repeated: radius 2 sums row[0] three
      // times, then row[1] and row[2]. Edges therefore do not fade towards zero.
      for (int i = -radius; i <= radius; ++i) sum += row[std::clamp(i, 0, w - 1)];
      for (int x = 0; x < w; ++x) {
        out[x] = sum * scale;
        // Slides the window by one, so the cost does not grow with the radius: with radius 2 at x
        // = 5 it holds 3 to 7, gains 8 and loses 3.
        sum += row[std::min(x + radius + 1, w - 1)] - row[std::max(x - radius, 0)];
      }
    }
    // The column sums belong to one pass and must start again from zero.
    std::fill(acc.begin(), acc.end(), 0.f);
    for (int i = -radius; i <= radius; ++i) {
      const float* row = &tmp[size_t(std::clamp(i, 0, h - 1)) * w];
      for (int x = 0; x < w; ++x) acc[x] += row[x];
    }
    for (int y = 0; y < h; ++y) {
      // The vertical half writes back into a, which the next pass reads and the caller finally
      // receives.
      float* out = &a[size_t(y) * w];
      const float* add = &tmp[size_t(std::min(y + radius + 1, h - 1)) * w];
      const float* sub = &tmp[size_t(std::max(y - radius, 0)) * w];
      for (int x = 0; x < w; ++x) {
        out[x] = acc[x] * scale;
        acc[x] += add[x] - sub[x];
      }
    }
  }
}

// Advances the caller's state and scrambles it into a 64-bit number, so equal seeds give equal
// sequences.
std::uint64_t SplitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

Painter::Painter(int width, int height) : width_(width), height_(height) {
  TRUCO_CHECK(width > 0 && height > 0);
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cr_ = cairo_create(surface_);
  // These settings last for the painter's life; the round joins also keep text outlines free of
  // spikes.
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Painter::~Painter() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void Painter::RoundedRect(double x, double y, double w, double h, double radius) {
  // Capped at half the shorter side: a 100 by 20 box with radius 30 gets 10, which makes a pill.
  double r = std::min({radius, w / 2, h / 2});
  cairo_new_path(cr_);
  // Cairo joins each arc to the previous one with a straight line, so the four corners also
  // produce the sides. Angles run clockwise on screen because y points down.
  cairo_arc(cr_, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr_, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr_, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr_, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr_);
}

void Painter::Circle(double cx, double cy, double r) {
  cairo_new_path(cr_);
  cairo_arc(cr_, cx, cy, r, 0, 2 * kPi);
  cairo_close_path(cr_);
}

void Painter::Ellipse(double cx, double cy, double rx, double ry) {
  cairo_new_path(cr_);
  cairo_save(cr_);
  cairo_translate(cr_, cx, cy);
  cairo_scale(cr_, rx, ry);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
  // The path outlives the restore while the scale does not, so a later stroke has even width
  // around the ellipse.
  cairo_restore(cr_);
  cairo_close_path(cr_);
}

void Painter::Star(double cx, double cy, double outer, double inner, int points, double rotationDeg) {
  cairo_new_path(cr_);
  for (int i = 0; i < points * 2; ++i) {
    // Outer and inner corners alternate at equal steps: 5 points make 10 corners 36 degrees apart.
    // The first is an outer one at rotationDeg, and -90 puts it at the top.
    double a = rotationDeg * kPi / 180 + i * kPi / points;
    double r = (i % 2 == 0) ? outer : inner;
    double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    if (i == 0) cairo_move_to(cr_, x, y);
    else cairo_line_to(cr_, x, y);
  }
  cairo_close_path(cr_);
}

void Painter::Polygon(const std::vector<Vec2>& points) {
  cairo_new_path(cr_);
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0) cairo_move_to(cr_, points[i].x, points[i].y);
    else cairo_line_to(cr_, points[i].x, points[i].y);
  }
  cairo_close_path(cr_);
}

void Painter::SetColor(Color c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }

void Painter::SetLinear(double x0, double y0, double x1, double y1,
                        const std::vector<GradientStop>& stops) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  AddStops(p, stops);
  cairo_set_source(cr_, p);
  // The context holds its own reference to the pattern, so the local one is released here.
  cairo_pattern_destroy(p);
}

void Painter::SetRadial(double cx, double cy, double r0, double r1,
                        const std::vector<GradientStop>& stops) {
  SetRadial(cx, cy, r0, cx, cy, r1, stops);
}

void Painter::SetRadial(double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                        const std::vector<GradientStop>& stops) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx0, cy0, r0, cx1, cy1, r1);
  AddStops(p, stops);
  cairo_set_source(cr_, p);
  cairo_pattern_destroy(p);
}

void Painter::Fill(bool preserve) {
  if (preserve) cairo_fill_preserve(cr_);
  else cairo_fill(cr_);
}

void Painter::Stroke(double lineWidth, bool preserve) {
  cairo_set_line_width(cr_, lineWidth);
  if (preserve) cairo_stroke_preserve(cr_);
  else cairo_stroke(cr_);
}

void Painter::FillColor(Color c, bool preserve) {
  SetColor(c);
  Fill(preserve);
}

void Painter::StrokeColor(Color c, double lineWidth, bool preserve) {
  SetColor(c);
  Stroke(lineWidth, preserve);
}

void Painter::Clear(Color c) {
  cairo_save(cr_);
  // SOURCE replaces pixels, alpha included; with the default operator a transparent colour would
  // leave the old picture in place.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  SetColor(c);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

// The path callback runs twice, first to measure the shape and then to draw the mask, so it must
// build the same path both times. The mask is blurred as coverage and the colour is painted
// through it.
void Painter::SoftShadow(const std::function<void(cairo_t*)>& path, double blurRadius, double dx,
                         double dy, Color color) {
  // Find the shape's box in device space, grown by the blur's reach, so the
  // mask, the blur and the compositing only touch that box.
  cairo_save(cr_);
  cairo_new_path(cr_);
  path(cr_);
  double ux0, uy0, ux1, uy1;
  cairo_fill_extents(cr_, &ux0, &uy0, &ux1, &uy1);
  // All four corners are transformed, since under a rotation any of them may be the outermost.
  double xs[4] = {ux0, ux1, ux0, ux1}, ys[4] = {uy0, uy0, uy1, uy1};
  double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(cr_, &xs[i], &ys[i]);
    x0 = std::min(x0, xs[i]), y0 = std::min(y0, ys[i]), x1 = std::max(x1, xs[i]), y1 = std::max(y1, ys[i]);
  }
  // The mask is drawn under this same matrix, so the scale and rotation in force apply to the
  // shadow's shape.
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  // The path is not part of what the restore undoes, so the measuring path is cleared by hand.
  cairo_new_path(cr_);
  cairo_restore(cr_);
  // A shape without area casts no shadow.
  if (x1 <= x0 || y1 <= y0) return;

  // A blurRadius of 10 gives boxes of half-width 5. Three passes spread 15 pixels, and 2 more of
  // margin make a reach of 17.
  const int radius = std::max(1, int(std::lround(blurRadius / 2)));
  const int reach = radius * 3 + 2;
  const int bx0 = int(std::floor(x0)) - reach, by0 = int(std::floor(y0)) - reach;
  const int bw = int(std::ceil(x1)) + reach - bx0, bh = int(std::ceil(y1)) + reach - by0;
  // A box wider or taller than 16384 pixels is given no shadow rather than a huge mask.
  if (bw <= 0 || bh <= 0 || bw > 16384 || bh > 16384) return;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, bw, bh);
  // Shifts drawing so that device pixel (bx0, by0) lands on the mask's first pixel. The shift is
  // removed afterwards, because the final compositing gives the position itself.
  cairo_surface_set_device_offset(mask, -bx0, -by0);
  cairo_t* mc = cairo_create(mask);
  cairo_set_matrix(mc, &m);
  cairo_new_path(mc);
  path(mc);
  cairo_set_source_rgba(mc, 0, 0, 0, 1);
  cairo_fill(mc);
  cairo_destroy(mc);
  // Pending drawing must reach memory before the bytes are read.
  cairo_surface_flush(mask);
  cairo_surface_set_device_offset(mask, 0, 0);

  unsigned char* data = cairo_image_surface_get_data(mask);
  // Cairo may pad rows for alignment, so rows are stepped by stride, not by bw.
  const int stride = cairo_image_surface_get_stride(mask);
  std::vector<float> a(size_t(bw) * bh);
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x) a[size_t(y) * bw + x] = data[y * stride + x] * (1.0f / 255.0f);
  BoxBlurA8(a, bw, bh, radius);
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x) {
      // Adding a half makes the cast round to nearest instead of down.
      float v = a[size_t(y) * bw + x] * 255.0f + 0.5f;
      data[y * stride + x] = (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  cairo_surface_mark_dirty(mask);

  cairo_save(cr_);
  // The mask is already in device pixels, so the transform must not apply again. For the same
  // reason dx and dy are device pixels and do not scale with the drawing.
  cairo_identity_matrix(cr_);
  SetColor(color);
  cairo_mask_surface(cr_, mask, bx0 + dx, by0 + dy);
  cairo_restore(cr_);
  cairo_surface_destroy(mask);
}

namespace {

// Changes the context's font, so callers wrap it in a save and restore.
void SelectFont(cairo_t* cr, const TextStyle& style) {
  cairo_select_font_face(cr, style.serif ? "DejaVu Serif" : "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, style.size);
}

}  // namespace

double Painter::TextWidth(std::string_view text, const TextStyle& style) {
  // The copy supplies the terminating null that Cairo's text calls need and a string_view may
  // lack.
  std::string s(text);
  cairo_save(cr_);
  SelectFont(cr_, style);
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, s.c_str(), &ext);
  cairo_restore(cr_);
  // The advance, not the inked width, so trailing spaces count and the result matches the
  // alignment in Text.
  return ext.x_advance;
}

TextStyle Painter::FitText(std::string_view text, TextStyle style, double maxWidth) {
  double w = TextWidth(text, style);
  // Scales in proportion: 400 wide at size 40 with a limit of 300 gives size 30. Text that already
  // fits is not enlarged.
  if (w > maxWidth && w > 0) style.size *= maxWidth / w;
  // Glyph widths do not scale exactly with the size; trim the rest.
  for (int i = 0; i < 8 && TextWidth(text, style) > maxWidth; ++i) style.size *= 0.98;
  return style;
}

void Painter::Text(std::string_view text, double x, double y, const TextStyle& style) {
  std::string s(text);
  cairo_save(cr_);
  SelectFont(cr_, style);
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, s.c_str(), &ext);
  cairo_font_extents_t fext;
  cairo_font_extents(cr_, &fext);
  double left = x;
  if (style.align == TextAlign::Center) left = x - ext.x_advance / 2;
  else if (style.align == TextAlign::Right) left = x - ext.x_advance;
  // DejaVu's cap height is about 0.73 em.
  double baseline = y + style.size * 0.365;
  cairo_new_path(cr_);
  cairo_move_to(cr_, left, baseline);
  cairo_text_path(cr_, s.c_str());
  if (style.outline > 0) {
    SetColor(style.outlineColor);
    // The stroke is centred on the glyph's edge and the fill then covers its inner half, so an
    // outline of 3 is stroked 6 wide to show 3 outside.
    cairo_set_line_width(cr_, style.outline * 2);
    cairo_stroke_preserve(cr_);
  }
  SetColor(style.color);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

// Varies the brightness of each visible pixel by up to the given fraction. The same picture,
// amount and seed give the same grain.
void Painter::AddGrain(double amount, std::uint64_t seed) {
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  std::uint64_t state = seed;
  for (int y = 0; y < height_; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width_; ++x) {
      std::uint32_t px = row[x];
      std::uint32_t alpha = px >> 24;
      // Transparent pixels are skipped without drawing a number, so the pattern also depends on
      // which pixels are covered.
      if (alpha == 0) continue;
      // The top 53 bits fill a double's precision and give a value from 0 up to 1, then stretched
      // to run from -1 up to 1.
      double n = (double(SplitMix(state) >> 11) / double(1ULL << 53)) * 2 - 1;
      double f = 1 + amount * n;
      // One factor serves all three channels, which changes brightness and leaves the hue nearly
      // as it was.
      auto ch = [&](int shift) {
        int v = int(((px >> shift) & 0xff) * f + 0.5);
        // A premultiplied channel may not exceed its alpha: with alpha 128, a channel of 120 times
        // 1.1 reaches 132 and is held at 128.
        return std::uint32_t(std::clamp(v, 0, int(alpha))) << shift;
      };
      row[x] = (alpha << 24) | ch(16) | ch(8) | ch(0);
    }
  }
  cairo_surface_mark_dirty(surface_);
}

// Blurs the whole surface in place, alpha included, so the edges of shapes soften too. Here radius
// is the box half-width itself, not halved as in SoftShadow.
void Painter::Soften(int radius) {
  if (radius < 1) return;
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  std::vector<float> channel(size_t(width_) * height_);
  // Premultiplied channels blur independently without dark fringes.
  for (int c = 0; c < 4; ++c) {
    // The four bytes of a pixel are treated alike, so their order in memory does not matter.
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) channel[size_t(y) * width_ + x] = data[y * stride + x * 4 + c];
    BoxBlurA8(channel, width_, height_, radius);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        float v = channel[size_t(y) * width_ + x] + 0.5f;
        data[y * stride + x * 4 + c] = (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
      }
  }
  cairo_surface_mark_dirty(surface_);
}

void Painter::Vignette(double strength) {
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  double cx = width_ / 2.0, cy = height_ / 2.0;
  // Half the diagonal, so full strength falls exactly on the corners. At 800 by 600 this is 500,
  // and darkening starts 225 from the centre.
  double r = std::sqrt(cx * cx + cy * cy);
  SetRadial(cx, cy, r * 0.45, r, {{0, Color::Clear()}, {1, Color{0, 0, 0, float(strength)}}});
  // ATOP keeps the alpha already there, so transparent areas stay transparent instead of turning
  // dark.
  cairo_set_operator(cr_, CAIRO_OPERATOR_ATOP);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

namespace {

// Straight colour from premultiplied: c * 255 / a, by a table of reciprocals.
struct Unpremultiply {
  std::uint32_t inv[256];
  Unpremultiply() {
    inv[0] = 0;
    // A 16.16 fixed-point value of 255 / a, which replaces a division per channel. For a = 128 it
    // is 130560, and c = 64 then gives 128.
    for (int a = 1; a < 256; ++a) inv[a] = std::uint32_t((255u << 16) / a);
  }
  std::uint32_t operator()(std::uint32_t c, std::uint32_t a) const {
    // The largest product, 255 * (255 << 16) plus the rounding half, still fits in 32 bits.
    std::uint32_t v = (c * inv[a] + (1u << 15)) >> 16;
    return v > 255 ? 255 : v;
  }
};

const Unpremultiply& Unpremultiplier() {
  static const Unpremultiply table;
  return table;
}

// Cairo's premultiplied native-order ARGB to straight RGBA bytes (R first).
template <class Out>
void ConvertRows(cairo_surface_t* surface, int width, int height, Out out) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const Unpremultiply& u = Unpremultiplier();
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      std::uint32_t px = row[x];
      std::uint32_t a = px >> 24;
      // Colour under zero alpha cannot be recovered, so the pixel is written as all zeros.
      if (a == 0) {
        out(size_t(y) * width + x, 0u);
        continue;
      }
      std::uint32_t r = u((px >> 16) & 0xff, a), g = u((px >> 8) & 0xff, a), b = u(px & 0xff, a);
      // Red goes in the lowest byte and alpha in the highest, the layout both callers of
      // ConvertRows unpack or store.
      out(size_t(y) * width + x, r | (g << 8) | (b << 16) | (a << 24));
    }
  }
}

}  // namespace

std::vector<std::uint8_t> Painter::ToRgba() const {
  std::vector<std::uint8_t> out(size_t(width_) * height_ * 4);
  ConvertRows(surface_, width_, height_, [&](size_t i, std::uint32_t rgba) {
    // Split by shifts, so the bytes come out as R, G, B, A whatever the machine's byte order.
    out[i * 4] = std::uint8_t(rgba);
    out[i * 4 + 1] = std::uint8_t(rgba >> 8);
    out[i * 4 + 2] = std::uint8_t(rgba >> 16);
    out[i * 4 + 3] = std::uint8_t(rgba >> 24);
  });
  return out;
}

std::shared_ptr<Sprite> Painter::ToSprite(std::string name) const {
  auto sprite = std::make_shared<Sprite>(std::move(name), width_, height_);
  std::uint32_t* px = sprite->pixels().data();
  // The packed words are stored whole, row by row from the top, in the sprite's pixel array made
  // for the same width and height.
  ConvertRows(surface_, width_, height_, [&](size_t i, std::uint32_t rgba) { px[i] = rgba; });
  return sprite;
}

bool Painter::WritePng(const std::string& path) const {
  cairo_surface_flush(surface_);
  // Cairo undoes the premultiplication itself when it writes a PNG, so ConvertRows is not needed.
  // Any failure, such as a path that cannot be written, gives false.
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace engine
