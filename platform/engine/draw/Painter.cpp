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
void BoxBlurA8(std::vector<float>& a, int w, int h, int radius) {
  if (radius < 1) return;
  std::vector<float> tmp(a.size());
  const float scale = 1.0f / float(2 * radius + 1);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      const float* row = &a[size_t(y) * w];
      float* out = &tmp[size_t(y) * w];
      float acc = 0;
      for (int i = -radius; i <= radius; ++i) acc += row[std::clamp(i, 0, w - 1)];
      for (int x = 0; x < w; ++x) {
        out[x] = acc * scale;
        acc += row[std::min(x + radius + 1, w - 1)] - row[std::max(x - radius, 0)];
      }
    }
    for (int x = 0; x < w; ++x) {
      float acc = 0;
      for (int i = -radius; i <= radius; ++i) acc += tmp[size_t(std::clamp(i, 0, h - 1)) * w + x];
      for (int y = 0; y < h; ++y) {
        a[size_t(y) * w + x] = acc * scale;
        acc += tmp[size_t(std::min(y + radius + 1, h - 1)) * w + x] -
               tmp[size_t(std::max(y - radius, 0)) * w + x];
      }
    }
  }
}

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
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_BEST);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Painter::~Painter() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void Painter::RoundedRect(double x, double y, double w, double h, double radius) {
  double r = std::min({radius, w / 2, h / 2});
  cairo_new_path(cr_);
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
  cairo_restore(cr_);
  cairo_close_path(cr_);
}

void Painter::Star(double cx, double cy, double outer, double inner, int points, double rotationDeg) {
  cairo_new_path(cr_);
  for (int i = 0; i < points * 2; ++i) {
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
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  SetColor(c);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Painter::SoftShadow(const std::function<void(cairo_t*)>& path, double blurRadius, double dx,
                         double dy, Color color) {
  int w = width_, h = height_;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* mc = cairo_create(mask);
  // Same transform as the main context so `path` can use the caller's coordinates.
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  cairo_set_matrix(mc, &m);
  cairo_new_path(mc);
  path(mc);
  double x0, y0, x1, y1;
  cairo_identity_matrix(mc);
  cairo_fill_extents(mc, &x0, &y0, &x1, &y1);
  cairo_set_source_rgba(mc, 0, 0, 0, 1);
  cairo_fill(mc);
  cairo_destroy(mc);
  cairo_surface_flush(mask);

  // Blur only the shape's box grown by the blur's reach.
  int radius = std::max(1, int(std::lround(blurRadius / 2)));
  int reach = radius * 3 + 2;
  int bx0 = std::clamp(int(std::floor(x0)) - reach, 0, w), by0 = std::clamp(int(std::floor(y0)) - reach, 0, h);
  int bx1 = std::clamp(int(std::ceil(x1)) + reach, 0, w), by1 = std::clamp(int(std::ceil(y1)) + reach, 0, h);
  int bw = bx1 - bx0, bh = by1 - by0;
  if (bw > 0 && bh > 0) {
    unsigned char* data = cairo_image_surface_get_data(mask);
    int stride = cairo_image_surface_get_stride(mask);
    std::vector<float> a(size_t(bw) * bh);
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x) a[size_t(y) * bw + x] = data[(by0 + y) * stride + bx0 + x] / 255.0f;
    BoxBlurA8(a, bw, bh, radius);
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x)
        data[(by0 + y) * stride + bx0 + x] =
            (unsigned char)std::clamp(int(a[size_t(y) * bw + x] * 255.0f + 0.5f), 0, 255);
    cairo_surface_mark_dirty(mask);
  }

  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  SetColor(color);
  cairo_mask_surface(cr_, mask, dx, dy);
  cairo_restore(cr_);
  cairo_surface_destroy(mask);
}

namespace {

void SelectFont(cairo_t* cr, const TextStyle& style) {
  cairo_select_font_face(cr, style.serif ? "DejaVu Serif" : "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, style.size);
}

}  // namespace

double Painter::TextWidth(std::string_view text, const TextStyle& style) {
  std::string s(text);
  cairo_save(cr_);
  SelectFont(cr_, style);
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, s.c_str(), &ext);
  cairo_restore(cr_);
  return ext.x_advance;
}

TextStyle Painter::FitText(std::string_view text, TextStyle style, double maxWidth) {
  double w = TextWidth(text, style);
  if (w > maxWidth && w > 0) style.size *= maxWidth / w;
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
    cairo_set_line_width(cr_, style.outline * 2);
    cairo_stroke_preserve(cr_);
  }
  SetColor(style.color);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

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
      if (alpha == 0) continue;
      double n = (double(SplitMix(state) >> 11) / double(1ULL << 53)) * 2 - 1;
      double f = 1 + amount * n;
      auto ch = [&](int shift) {
        int v = int(((px >> shift) & 0xff) * f + 0.5);
        return std::uint32_t(std::clamp(v, 0, int(alpha))) << shift;
      };
      row[x] = (alpha << 24) | ch(16) | ch(8) | ch(0);
    }
  }
  cairo_surface_mark_dirty(surface_);
}

void Painter::Vignette(double strength) {
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  double cx = width_ / 2.0, cy = height_ / 2.0;
  double r = std::sqrt(cx * cx + cy * cy);
  SetRadial(cx, cy, r * 0.45, r, {{0, Color::Clear()}, {1, Color{0, 0, 0, float(strength)}}});
  cairo_set_operator(cr_, CAIRO_OPERATOR_ATOP);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

std::vector<std::uint8_t> Painter::ToRgba() const {
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  std::vector<std::uint8_t> out(size_t(width_) * height_ * 4);
  for (int y = 0; y < height_; ++y) {
    auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    std::uint8_t* o = &out[size_t(y) * width_ * 4];
    for (int x = 0; x < width_; ++x, o += 4) {
      std::uint32_t px = row[x];
      std::uint32_t a = px >> 24;
      if (a == 0) {
        o[0] = o[1] = o[2] = o[3] = 0;
        continue;
      }
      // Cairo stores premultiplied ARGB in native order; sprites are straight RGBA.
      o[0] = std::uint8_t(std::min<std::uint32_t>(255, (((px >> 16) & 0xff) * 255 + a / 2) / a));
      o[1] = std::uint8_t(std::min<std::uint32_t>(255, (((px >> 8) & 0xff) * 255 + a / 2) / a));
      o[2] = std::uint8_t(std::min<std::uint32_t>(255, ((px & 0xff) * 255 + a / 2) / a));
      o[3] = std::uint8_t(a);
    }
  }
  return out;
}

std::shared_ptr<Sprite> Painter::ToSprite(std::string name) const {
  auto sprite = std::make_shared<Sprite>(std::move(name), width_, height_);
  std::vector<std::uint8_t> rgba = ToRgba();
  std::uint32_t* out = sprite->pixels().data();
  for (size_t i = 0, n = size_t(width_) * height_; i < n; ++i) {
    const std::uint8_t* px = &rgba[i * 4];
    out[i] = std::uint32_t(px[0]) | (std::uint32_t(px[1]) << 8) | (std::uint32_t(px[2]) << 16) |
             (std::uint32_t(px[3]) << 24);
  }
  return sprite;
}

bool Painter::WritePng(const std::string& path) const {
  cairo_surface_flush(surface_);
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace engine
