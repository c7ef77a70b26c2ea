/*
 * Paints a speech balloon holding a face that makes one of the signals, with a small suit badge at
 * the top right. Draw clears the canvas and traces the balloon, and stops there for an id out of
 * range. Otherwise it lays down the head, adds the features for that id with two small helpers for
 * eyes and brows, placed relative to the face's centre, and finishes with the badge, whose suit
 * comes from SuitOf.
 */
#include "game/art/SignalArt.h"

#include "game/art/SuitShapes.h"

namespace truco {

using engine::Color;

// Known ids map to 4 - id, so 1 gives 3 and 4 gives 0; other ids give -1, for no suit.
int SignalArt::SuitOf(int id) {
  switch (id) {
    case 1: return 3;
    case 2: return 2;
    case 3: return 1;
    case 4: return 0;
    default: return -1;
  }
}

void SignalArt::Draw(engine::Painter& p, int id) {
  cairo_t* cr = p.cr();
  const double w = kWidth, h = kHeight;
  p.Clear(Color::Clear());
  // The balloon with its tail at the bottom left, towards the seat.
  auto balloon = [&](cairo_t* c) {
    double x = 8, y = 6, bw = w - 16, bh = h - 40, r = 34;
    cairo_new_path(c);
    cairo_move_to(c, x + r, y);
    cairo_line_to(c, x + bw - r, y);
    // Both control points sit on the corner itself, which gives a squarer bend than an arc: its
    // middle lies 4.25 in from each side, where an arc of radius 34 would lie about 10 in.
    cairo_curve_to(c, x + bw, y, x + bw, y, x + bw, y + r);
    cairo_line_to(c, x + bw, y + bh - r);
    cairo_curve_to(c, x + bw, y + bh, x + bw, y + bh, x + bw - r, y + bh);
    cairo_line_to(c, x + 70, y + bh);
    // The body ends at h - 34 and the tip at h - 4, so the tail stays on the canvas.
    cairo_line_to(c, x + 26, y + bh + 30);
    cairo_line_to(c, x + 40, y + bh);
    cairo_line_to(c, x + r, y + bh);
    cairo_curve_to(c, x, y + bh, x, y + bh, x, y + bh - r);
    cairo_line_to(c, x, y + r);
    cairo_curve_to(c, x, y, x, y, x + r, y);
    cairo_close_path(c);
  };
  p.SoftShadow(balloon, 6, 0, 3, Color{0, 0, 0, 0.45f});
  balloon(cr);
  p.SetLinear(0, 0, 0, h, {{0, Color::Rgb8(255, 255, 255)}, {1, Color::Rgb8(232, 236, 242)}});
  p.Fill(true);
  p.StrokeColor(Color::Rgb8(70, 80, 96), 3);
  if (id <= 0 || id >= kCount) return;

  // A round face making the gesture.
  const double fx = w / 2 - 6, fy = 70, fr = 48;
  const Color skin = Color::Rgb8(250, 212, 150), line = Color::Rgb8(60, 40, 30);
  const bool puffed = id == 4;
  if (puffed) p.Ellipse(fx, fy + 4, fr * 1.12, fr * 0.98);
  else p.Circle(fx, fy, fr);
  p.SetRadial(fx - 14, fy - 16, 4, fx, fy, fr * 1.1, {{0, Color::Rgb8(255, 236, 190)}, {1, skin}});
  p.Fill(true);
  p.StrokeColor(line, 3);
  const double ey = fy - 8, ex = 17;
  auto openEye = [&](double x) {
    p.Ellipse(x, ey, 7, 9);
    p.FillColor(Color::Rgb8(255, 255, 255), true);
    p.StrokeColor(line, 2);
    p.Circle(x + 1, ey + 1, 4);
    p.FillColor(line);
  };
  auto brow = [&](double x, double lift) {
    cairo_new_path(cr);
    // y grows downwards, so a positive lift raises the brow and a negative one, as over the
    // winking eye, lowers it.
    cairo_move_to(cr, x - 10, ey - 14 - lift);
    cairo_curve_to(cr, x - 4, ey - 20 - lift, x + 4, ey - 20 - lift, x + 10, ey - 14 - lift);
    p.StrokeColor(line, 3.5);
  };
  switch (id) {
    case 1:  // wink
      openEye(fx - ex);
      cairo_new_path(cr);
      cairo_move_to(cr, fx + ex - 9, ey + 1);
      cairo_curve_to(cr, fx + ex - 3, ey + 6, fx + ex + 3, ey + 6, fx + ex + 9, ey + 1);
      p.StrokeColor(line, 3.5);
      brow(fx - ex, 0);
      brow(fx + ex, -3);
      cairo_new_path(cr);
      cairo_move_to(cr, fx - 16, fy + 20);
      cairo_curve_to(cr, fx - 6, fy + 30, fx + 8, fy + 30, fx + 18, fy + 16);
      p.StrokeColor(line, 3.5);
      break;
    case 2:  // raised eyebrows
      openEye(fx - ex);
      openEye(fx + ex);
      brow(fx - ex, 9);
      brow(fx + ex, 9);
      p.Ellipse(fx, fy + 24, 7, 9);
      p.FillColor(Color::Rgb8(120, 40, 40), true);
      p.StrokeColor(line, 2.5);
      break;
    case 3:  // tongue tip
      openEye(fx - ex);
      openEye(fx + ex);
      brow(fx - ex, 0);
      brow(fx + ex, 0);
      cairo_new_path(cr);
      cairo_move_to(cr, fx - 14, fy + 20);
      cairo_line_to(cr, fx + 14, fy + 20);
      p.StrokeColor(line, 3.5);
      // Drawn after the mouth line, because its top at fy + 19 has to cover part of that line at
      // fy + 20.
      p.Ellipse(fx + 4, fy + 27, 7, 8);
      p.FillColor(Color::Rgb8(236, 96, 110), true);
      p.StrokeColor(line, 2.5);
      break;
    // Takes id 4 and whatever else passed the range check. A new signal needs its own case here
    // and one in SuitOf, whose -1 would go straight to SuitShapes::Draw.
    default:  // puffed cheeks
      openEye(fx - ex);
      openEye(fx + ex);
      brow(fx - ex, 2);
      brow(fx + ex, 2);
      for (int sgn = -1; sgn <= 1; sgn += 2) {
        p.Ellipse(fx + sgn * 30, fy + 16, 12, 9);
        p.FillColor(Color{0.95f, 0.45f, 0.45f, 0.5f});
      }
      p.Circle(fx, fy + 24, 5);
      p.FillColor(Color::Rgb8(150, 50, 50), true);
      p.StrokeColor(line, 2);
      break;
  }
  // The suit the signal stands for.
  const int suit = SuitOf(id);
  p.Circle(w - 38, 34, 22);
  p.FillColor(Color::Rgb8(255, 255, 255), true);
  p.StrokeColor(Color::Rgb8(180, 186, 196), 2);
  SuitShapes::Draw(cr, suit, w - 38, 34, 30);
}

}  // namespace truco
