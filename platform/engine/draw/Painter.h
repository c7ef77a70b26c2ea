#pragma once
// A small vector drawing toolkit over cairo for pictures the program makes
// itself (cards, tables, portraits, icons). Antialiased paths, gradients,
// text through fontconfig, soft shadows and grain, and a straight RGBA8 copy
// of the result for the UI's sprites. Any thread, one Painter per thread.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/Math.h"
#include "platform/engine/ui/Sprite.h"

namespace engine {

struct GradientStop {
  double offset = 0;
  Color color;
};

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  double size = 24;
  bool bold = false;
  bool serif = false;
  TextAlign align = TextAlign::Center;
  Color color = Color::Black();
  // Outline drawn under the fill, in pixels; 0 draws none.
  double outline = 0;
  Color outlineColor = Color::Black();
};

class Painter {
 public:
  Painter(int width, int height);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // The cairo context, for anything the helpers below do not cover.
  cairo_t* cr() const { return cr_; }

  // Paths (replace the current path).
  void RoundedRect(double x, double y, double w, double h, double radius);
  void Circle(double cx, double cy, double r);
  void Ellipse(double cx, double cy, double rx, double ry);
  // Regular star with `points` tips.
  void Star(double cx, double cy, double outer, double inner, int points, double rotationDeg = -90);
  void Polygon(const std::vector<Vec2>& points);

  // Sources.
  void SetColor(Color c);
  void SetLinear(double x0, double y0, double x1, double y1, const std::vector<GradientStop>& stops);
  void SetRadial(double cx, double cy, double r0, double r1, const std::vector<GradientStop>& stops);
  void SetRadial(double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                 const std::vector<GradientStop>& stops);

  void Fill(bool preserve = false);
  void Stroke(double lineWidth, bool preserve = false);
  void FillColor(Color c, bool preserve = false);
  void StrokeColor(Color c, double lineWidth, bool preserve = false);
  void Clear(Color c);

  // Paints a blurred copy of what `path` fills, offset by (dx, dy): a drop
  // shadow or glow. `path` builds a path on the given context.
  void SoftShadow(const std::function<void(cairo_t*)>& path, double blurRadius, double dx,
                  double dy, Color color);

  // Text with its baseline centred vertically on y (cap-height based), so
  // labels line up whatever their letters.
  void Text(std::string_view text, double x, double y, const TextStyle& style);
  double TextWidth(std::string_view text, const TextStyle& style);
  // Shrinks the style's size until the text fits `maxWidth`.
  TextStyle FitText(std::string_view text, TextStyle style, double maxWidth);

  // Multiplies every pixel by 1 +- amount*noise inside the current clip-free
  // image: grain for felt, paper and photos. Deterministic for a seed.
  void AddGrain(double amount, std::uint64_t seed);
  // Blurs the whole picture a little (radius in pixels): a lens, not ink.
  void Soften(int radius);
  // Darkens towards the edges (0 = none, 1 = black corners).
  void Vignette(double strength);

  void Save() { cairo_save(cr_); }
  void Restore() { cairo_restore(cr_); }

  // Straight (not premultiplied) RGBA8, rows top to bottom.
  std::vector<std::uint8_t> ToRgba() const;
  std::shared_ptr<Sprite> ToSprite(std::string name) const;
  bool WritePng(const std::string& path) const;

 private:
  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

}  // namespace engine
