/*
 * Paints one rank badge from back to front: wings, body, inner field, chevrons, stars, crown and
 * last the ribbon with the number. The level is clamped first, then split into a tier (tens),
 * which picks the metal and the shape, and a step (units), which picks the chevrons and stars.
 * ShieldPath and the body lambda paint nothing themselves: they leave their outline as cairo's
 * current path, to be filled or stroked before the next shape starts.
 */
#include "game/art/BadgeArt.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace truco {

using engine::Color;
using engine::TextStyle;

namespace {

constexpr double kPi = 3.14159265358979323846;

Color Lighter(Color c, float f) { return {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, 1}; }
// f is the share that is kept, so unlike in Lighter a smaller f changes the colour more: 0.8 with
// f = 0.45 becomes 0.36.
Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, 1}; }

void ShieldPath(cairo_t* cr, double cx, double top, double w, double h) {
  cairo_new_path(cr);
  cairo_move_to(cr, cx, top);
  cairo_curve_to(cr, cx + w * 0.3, top + h * 0.08, cx + w * 0.45, top + h * 0.06, cx + w * 0.5, top + h * 0.04);
  cairo_curve_to(cr, cx + w * 0.52, top + h * 0.45, cx + w * 0.4, top + h * 0.8, cx, top + h);
  cairo_curve_to(cr, cx - w * 0.4, top + h * 0.8, cx - w * 0.52, top + h * 0.45, cx - w * 0.5, top + h * 0.04);
  cairo_curve_to(cr, cx - w * 0.45, top + h * 0.06, cx - w * 0.3, top + h * 0.08, cx, top);
  cairo_close_path(cr);
}

// side is -1 or 1 and mirrors the feathers outward from their root at cx. Lengths fall from 40 to
// 22. Draw puts the roots at x = 50 and 110, so the longest tips reach 10 and 150, and the body
// painted later covers the roots.
void Wing(engine::Painter& p, double cx, double cy, int side, Color c) {
  cairo_t* cr = p.cr();
  for (int f = 0; f < 4; ++f) {
    cairo_new_path(cr);
    double y = cy - 18 + f * 11;
    double len = 40 - f * 6;
    cairo_move_to(cr, cx, y);
    cairo_curve_to(cr, cx + side * len * 0.5, y - 10, cx + side * len, y - 6, cx + side * len, y + 2);
    cairo_curve_to(cr, cx + side * len * 0.6, y + 6, cx + side * len * 0.3, y + 9, cx, y + 9);
    cairo_close_path(cr);
    p.SetLinear(cx, y - 10, cx, y + 9, {{0, Lighter(c, 0.5f)}, {1, Darker(c, 0.75f)}});
    p.Fill(true);
    p.StrokeColor(Darker(c, 0.45f), 1.2);
  }
}

}  // namespace

Color BadgeArt::TierColor(int tier) {
  static const Color tiers[16] = {
      Color::Rgb8(176, 112, 64),  Color::Rgb8(196, 132, 90),  Color::Rgb8(180, 188, 198), Color::Rgb8(236, 186, 56),
      Color::Rgb8(80, 180, 120),  Color::Rgb8(30, 150, 90),   Color::Rgb8(50, 110, 210),  Color::Rgb8(60, 170, 230),
      Color::Rgb8(150, 90, 220),  Color::Rgb8(220, 50, 80),   Color::Rgb8(190, 30, 40),   Color::Rgb8(70, 70, 86),
      Color::Rgb8(200, 214, 226), Color::Rgb8(150, 230, 250), Color::Rgb8(255, 140, 40),  Color::Rgb8(255, 215, 80)};
  return tiers[std::clamp(tier, 0, 15)];
}

void BadgeArt::Draw(engine::Painter& p, int level) {
  cairo_t* cr = p.cr();
  level = std::clamp(level, 0, kMaxLevel);
  const int tier = level / 10;
  const int step = level % 10;
  const Color metal = level == 0 ? Color::Rgb8(150, 150, 150) : TierColor(tier);
  const double s = kSize, cx = s / 2;
  p.Clear(Color::Clear());

  // In levels: wings from 50, the star body from 100, the crown at 150 alone. The features add up,
  // so the crowned badge has wings too.
  const bool winged = tier >= 5;
  const bool star = tier >= 10;
  const bool crown = tier >= 15;
  if (winged) {
    Wing(p, cx - 30, 72, -1, Lighter(metal, 0.2f));
    Wing(p, cx + 30, 72, 1, Lighter(metal, 0.2f));
  }
  // Body: shield, or a star medal for the high tiers.
  auto body = [&](cairo_t* c) {
    if (star) {
      cairo_new_path(c);
      for (int i = 0; i < 16; ++i) {
        // Corners are 22.5 degrees apart, starting at the top because y grows downwards; radii 58
        // and 44 in turn make eight points.
        double a = -kPi / 2 + i * kPi / 8;
        double r = i % 2 == 0 ? 58 : 44;
        double x = cx + r * std::cos(a), y = 78 + r * std::sin(a);
        if (i == 0) cairo_move_to(c, x, y);
        else cairo_line_to(c, x, y);
      }
      cairo_close_path(c);
    } else {
      ShieldPath(c, cx, 18, 96, 118);
    }
  };
  p.SoftShadow(body, 6, 0, 3, Color{0, 0, 0, 0.5f});
  body(cr);
  p.SetLinear(cx - 50, 20, cx + 50, 140, {{0, Lighter(metal, 0.55f)}, {0.45, metal}, {0.55, Darker(metal, 0.8f)}, {1, Lighter(metal, 0.15f)}});
  p.Fill(true);
  p.StrokeColor(Darker(metal, 0.45f), 3);
  // Inner field.
  cairo_save(cr);
  // Cairo stores path points already transformed, so the outline stays shrunk around (cx, 78)
  // after the restore, while the gradient and stroke width below are in full-size units. The
  // shield's top at y = 18 moves to 78 - 60 * 0.78 = 31.2.
  cairo_translate(cr, cx, 78);
  cairo_scale(cr, 0.78, 0.78);
  cairo_translate(cr, -cx, -78);
  body(cr);
  cairo_restore(cr);
  p.SetRadial(cx - 10, 60, 4, cx, 78, 60, {{0, Lighter(metal, 0.3f)}, {1, Darker(metal, 0.55f)}});
  p.Fill(true);
  p.StrokeColor(Lighter(metal, 0.6f).WithAlpha(0.9f), 1.5);

  // Chevrons (0-3) and stars (0-2) count the steps inside the tier.
  const int chevrons = std::min(3, (step + 2) / 3);
  // One less than the number drawn, as starCount adds one. Step 1 shows one chevron and one star,
  // step 3 one chevron and three stars, step 4 two chevrons and one star, step 9 three of both.
  // Step 0 shows a single star without chevrons, level 0 neither.
  const int stars = step == 0 ? 0 : (step - 1) % 3;
  for (int i = 0; i < chevrons; ++i) {
    double y = 86 + i * 13 - (chevrons - 1) * 6;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 26, y - 6);
    cairo_line_to(cr, cx, y + 8);
    cairo_line_to(cr, cx + 26, y - 6);
    p.StrokeColor(Darker(metal, 0.35f), 9);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 26, y - 6);
    cairo_line_to(cr, cx, y + 8);
    cairo_line_to(cr, cx + 26, y - 6);
    p.StrokeColor(Lighter(metal, 0.75f), 5);
  }
  const double starY = chevrons ? 56 : 76;
  const int starCount = level == 0 ? 0 : stars + 1;
  for (int i = 0; i < starCount; ++i) {
    double x = cx + (i - (starCount - 1) / 2.0) * 20;
    p.Star(x, starY, 9, 4, 5);
    p.FillColor(Color::Rgb8(255, 250, 225), true);
    p.StrokeColor(Darker(metal, 0.4f), 1.2);
  }
  if (crown) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 30, 22);
    cairo_line_to(cr, cx - 36, 0 + 4);
    cairo_line_to(cr, cx - 16, 14);
    cairo_line_to(cr, cx, 0 + 2);
    cairo_line_to(cr, cx + 16, 14);
    cairo_line_to(cr, cx + 36, 0 + 4);
    cairo_line_to(cr, cx + 30, 22);
    cairo_close_path(cr);
    p.SetLinear(0, 0, 0, 22, {{0, Color::Rgb8(255, 246, 180)}, {1, Color::Rgb8(214, 150, 30)}});
    p.Fill(true);
    p.StrokeColor(Color::Rgb8(110, 70, 10), 1.5);
  }
  // Ribbon with the level.
  const double ry = 128;
  cairo_new_path(cr);
  cairo_move_to(cr, cx - 50, ry - 12);
  cairo_line_to(cr, cx + 50, ry - 12);
  cairo_line_to(cr, cx + 60, ry + 2);
  cairo_line_to(cr, cx + 50, ry + 14);
  cairo_line_to(cr, cx - 50, ry + 14);
  cairo_line_to(cr, cx - 60, ry + 2);
  cairo_close_path(cr);
  p.SetLinear(0, ry - 12, 0, ry + 14, {{0, Color::Rgb8(60, 40, 40)}, {1, Color::Rgb8(24, 16, 18)}});
  p.Fill(true);
  p.StrokeColor(Lighter(metal, 0.3f), 2);
  TextStyle t;
  t.size = 22;
  t.bold = true;
  t.color = Color::Rgb8(255, 244, 214);
  p.Text(std::to_string(level), cx, ry + 1, t);
}

}  // namespace truco
