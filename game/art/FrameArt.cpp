/*
 * Paints a square avatar frame around an empty centre, with colours and decoration chosen by the
 * kind. Draw clears the canvas first, so a portrait has to be combined with the frame afterwards.
 * It builds a band from two RingPath outlines, uses that band for both shadow and metal, then adds
 * bevel lines and either laurels with a crown or a round badge. The steps share one cairo context,
 * whose fill rule and transform carry over unless put back.
 */
#include "game/art/FrameArt.h"

#include <cmath>

namespace truco {

using engine::Color;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Starts a sub-path instead of a new path, so two calls can add up to one shape with a hole. Cairo
// joins the four corner arcs with the straight sides.
void RingPath(cairo_t* cr, double inset, double radius, double size) {
  double x = inset, w = size - 2 * inset, r = radius;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, x + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, x + w - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, x + w - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, x + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

// The stem sits at the origin and the tip at (len, 0), so translating before rotating swings the
// leaf about its stem.
void Leaf(engine::Painter& p, double x, double y, double angle, double len, Color c) {
  cairo_t* cr = p.cr();
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 0);
  cairo_curve_to(cr, len * 0.3, -len * 0.35, len * 0.7, -len * 0.3, len, 0);
  cairo_curve_to(cr, len * 0.7, len * 0.3, len * 0.3, len * 0.35, 0, 0);
  cairo_close_path(cr);
  p.FillColor(c, true);
  p.StrokeColor(Color{0.35f, 0.22f, 0.02f, 1}, 1.2);
  cairo_restore(cr);
}

}  // namespace

void FrameArt::Draw(engine::Painter& p, FrameKind kind) {
  cairo_t* cr = p.cr();
  const double s = kSize;
  const double inset = (s - kWindow) / 2;
  p.Clear(Color::Clear());
  Color base, light, dark;
  switch (kind) {
    case FrameKind::Ally:
      base = Color::Rgb8(40, 110, 220), light = Color::Rgb8(150, 210, 255), dark = Color::Rgb8(14, 40, 100);
      break;
    case FrameKind::Enemy:
      base = Color::Rgb8(210, 40, 44), light = Color::Rgb8(255, 160, 140), dark = Color::Rgb8(90, 10, 16);
      break;
    default:
      base = Color::Rgb8(232, 178, 46), light = Color::Rgb8(255, 242, 170), dark = Color::Rgb8(120, 78, 10);
      break;
  }
  // Inset 14 with radius 40 and inset 32 with radius 22 both centre their corners 54 in from the
  // edges, which keeps the band 18 wide round the bends.
  auto ring = [&](cairo_t* c) {
    RingPath(c, 14, 40, s);
    RingPath(c, inset, 22, s);
  };
  p.SoftShadow([&](cairo_t* c) {
    // Both outlines run the same way round, so the default winding rule would fill the window too;
    // even-odd leaves it open, here and in the metal below.
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
    ring(c);
  }, 8, 0, 3, Color{0, 0, 0, 0.55f});
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_new_path(cr);
  ring(cr);
  p.SetLinear(0, 0, s, s, {{0, light}, {0.35, base}, {0.65, dark}, {1, base}});
  p.Fill(true);
  p.StrokeColor(dark, 2.5);
  // The rule outlives this step, so it is put back before other shapes are filled.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // Bevel lines.
  cairo_new_path(cr);
  RingPath(cr, 22, 34, s);
  p.StrokeColor(light.WithAlpha(0.7f), 2);
  cairo_new_path(cr);
  RingPath(cr, inset - 6, 26, s);
  p.StrokeColor(dark.WithAlpha(0.8f), 2);

  if (kind == FrameKind::Special) {
    // Laurels up both sides and a crown on top.
    const Color leaf = Color::Rgb8(250, 210, 80);
    for (int side = -1; side <= 1; side += 2)
      for (int i = 0; i < 6; ++i) {
        // ly runs from 115 to 265 in steps of 30, and each leaf leans 0.5 radians outwards from
        // upright. A leaf rooted at x 16 ends near x 2.6, still inside the picture.
        double t = 0.25 + i * 0.1;
        double lx = s / 2 + side * (s / 2 - 16), ly = s * t + 40;
        Leaf(p, lx, ly, side < 0 ? -kPi / 2 - 0.5 : -kPi / 2 + 0.5, 28, leaf);
      }
    cairo_new_path(cr);
    double cy = 30, cw = 46;
    cairo_move_to(cr, s / 2 - cw, cy + 18);
    cairo_line_to(cr, s / 2 - cw - 6, cy - 14);
    cairo_line_to(cr, s / 2 - cw / 2, cy + 2);
    cairo_line_to(cr, s / 2, cy - 22);
    cairo_line_to(cr, s / 2 + cw / 2, cy + 2);
    cairo_line_to(cr, s / 2 + cw + 6, cy - 14);
    cairo_line_to(cr, s / 2 + cw, cy + 18);
    cairo_close_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 0, 12);
    p.SetLinear(0, cy - 22, 0, cy + 18, {{0, light}, {1, base}});
    p.Fill(true);
    p.StrokeColor(dark, 2);
    for (int i = -1; i <= 1; ++i) {
      p.Circle(s / 2 + i * cw * 0.55, cy + 10, 5);
      p.FillColor(i == 0 ? Color::Rgb8(220, 30, 60) : Color::Rgb8(40, 120, 230), true);
      p.StrokeColor(dark, 1);
    }
    cairo_restore(cr);
  } else {
    // A team badge at the bottom: a shield for allies, crossed blades for rivals.
    double bx = s / 2, by = s - 22;
    p.Circle(bx, by, 22);
    p.SetRadial(bx - 6, by - 6, 2, bx, by, 24, {{0, light}, {1, dark}});
    p.Fill(true);
    p.StrokeColor(dark, 2);
    cairo_new_path(cr);
    if (kind == FrameKind::Ally) {
      cairo_move_to(cr, bx - 11, by - 12);
      cairo_line_to(cr, bx + 11, by - 12);
      cairo_curve_to(cr, bx + 11, by + 4, bx + 4, by + 10, bx, by + 14);
      cairo_curve_to(cr, bx - 4, by + 10, bx - 11, by + 4, bx - 11, by - 12);
      cairo_close_path(cr);
      p.FillColor(Color::Rgb8(250, 250, 255));
    } else {
      // sgn mirrors one blade and its guard about bx. Each stroke needs its own path because
      // colour and width differ.
      for (int sgn = -1; sgn <= 1; sgn += 2) {
        cairo_new_path(cr);
        cairo_move_to(cr, bx - 11 * sgn, by - 12);
        cairo_line_to(cr, bx + 9 * sgn, by + 10);
        p.StrokeColor(Color::Rgb8(250, 250, 255), 4);
        cairo_new_path(cr);
        cairo_move_to(cr, bx + 5 * sgn, by + 12);
        cairo_line_to(cr, bx + 12 * sgn, by + 5);
        p.StrokeColor(Color::Rgb8(250, 220, 120), 3);
      }
    }
  }
}

}  // namespace truco
