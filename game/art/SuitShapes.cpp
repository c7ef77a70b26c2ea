/*
 * Builds the four suit outlines in a unit box centred on the origin, with y pointing down, and
 * places or paints them at a given size. Path adds one outline to the caller's current path and
 * leaves the filling to the caller; Draw starts a fresh path, calls Path and fills it with a
 * gradient made from Ink. Any suit value outside 0 to 2 becomes a club in the dark ink.
 */
#include "game/art/SuitShapes.h"

#include <cmath>

namespace truco {

namespace {

constexpr double kPi = 3.14159265358979323846;

void Diamond(cairo_t* cr) {
  cairo_move_to(cr, 0, -0.5);
  cairo_curve_to(cr, 0.12, -0.3, 0.26, -0.13, 0.39, 0);
  cairo_curve_to(cr, 0.26, 0.13, 0.12, 0.3, 0, 0.5);
  cairo_curve_to(cr, -0.12, 0.3, -0.26, 0.13, -0.39, 0);
  cairo_curve_to(cr, -0.26, -0.13, -0.12, -0.3, 0, -0.5);
  cairo_close_path(cr);
}

void Heart(cairo_t* cr) {
  cairo_move_to(cr, 0, 0.47);
  cairo_curve_to(cr, -0.2, 0.28, -0.5, 0.08, -0.5, -0.17);
  cairo_curve_to(cr, -0.5, -0.38, -0.37, -0.48, -0.25, -0.48);
  cairo_curve_to(cr, -0.12, -0.48, -0.03, -0.4, 0, -0.29);
  cairo_curve_to(cr, 0.03, -0.4, 0.12, -0.48, 0.25, -0.48);
  cairo_curve_to(cr, 0.37, -0.48, 0.5, -0.38, 0.5, -0.17);
  cairo_curve_to(cr, 0.5, 0.08, 0.2, 0.28, 0, 0.47);
  cairo_close_path(cr);
}

void Spade(cairo_t* cr) {
  cairo_move_to(cr, 0, -0.5);
  cairo_curve_to(cr, 0.2, -0.3, 0.48, -0.14, 0.48, 0.09);
  cairo_curve_to(cr, 0.48, 0.27, 0.36, 0.35, 0.24, 0.35);
  cairo_curve_to(cr, 0.14, 0.35, 0.07, 0.3, 0.04, 0.22);
  cairo_curve_to(cr, 0.06, 0.34, 0.12, 0.44, 0.2, 0.5);
  cairo_line_to(cr, -0.2, 0.5);
  cairo_curve_to(cr, -0.12, 0.44, -0.06, 0.34, -0.04, 0.22);
  cairo_curve_to(cr, -0.07, 0.3, -0.14, 0.35, -0.24, 0.35);
  cairo_curve_to(cr, -0.36, 0.35, -0.48, 0.27, -0.48, 0.09);
  cairo_curve_to(cr, -0.48, -0.14, -0.2, -0.3, 0, -0.5);
  cairo_close_path(cr);
}

// Three lobes, a small disc that closes the gap between them, and a stem. All run the same way
// round, so under cairo's default winding rule the overlaps stay filled instead of cutting holes.
void Club(cairo_t* cr) {
  const double r = 0.215;
  auto lobe = [&](double x, double y) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_close_path(cr);
  };
  lobe(0, -0.265);
  lobe(-0.255, 0.085);
  lobe(0.255, 0.085);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0.0, 0.12, 0, 2 * kPi);
  cairo_close_path(cr);
  cairo_move_to(cr, 0.045, 0.05);
  cairo_curve_to(cr, 0.055, 0.3, 0.12, 0.43, 0.2, 0.5);
  cairo_line_to(cr, -0.2, 0.5);
  cairo_curve_to(cr, -0.12, 0.43, -0.055, 0.3, -0.045, 0.05);
  cairo_close_path(cr);
}

}  // namespace

engine::Color SuitShapes::Ink(int suit) {
  return IsRed(suit) ? engine::Color::Rgb8(196, 22, 38) : engine::Color::Rgb8(22, 24, 30);
}

void SuitShapes::Path(cairo_t* cr, int suit, double cx, double cy, double size, bool flipped) {
  // Points are transformed as they are added, so the restore below gives back the caller's matrix
  // while the symbol stays where it was placed.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, size, flipped ? -size : size);
  switch (suit) {
    case 0: Diamond(cr); break;
    case 1: Spade(cr); break;
    case 2: Heart(cr); break;
    default: Club(cr); break;
  }
  cairo_restore(cr);
}

void SuitShapes::Draw(cairo_t* cr, int suit, double cx, double cy, double size, bool flipped) {
  engine::Color ink = Ink(suit);
  cairo_new_path(cr);
  Path(cr, suit, cx, cy, size, flipped);
  // Path has put the matrix back, so the gradient runs down the picture even for a flipped symbol.
  cairo_pattern_t* p = cairo_pattern_create_linear(cx, cy - size / 2, cx, cy + size / 2);
  auto lift = [](float v, float by) { return v + (1 - v) * by; };
  cairo_pattern_add_color_stop_rgb(p, 0, lift(ink.r, 0.28f), lift(ink.g, 0.18f), lift(ink.b, 0.2f));
  cairo_pattern_add_color_stop_rgb(p, 0.55, ink.r, ink.g, ink.b);
  cairo_pattern_add_color_stop_rgb(p, 1, ink.r * 0.7, ink.g * 0.7, ink.b * 0.7);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  // The context holds its own reference to the source; this drops ours.
  cairo_pattern_destroy(p);
}

}  // namespace truco
