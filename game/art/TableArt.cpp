/*
 * Paints one table picture from back to front: floor, shadow, wooden rim, leather bumper, felt
 * with motif and lamp light, then trim lines, emblem and card marks. Later layers cover earlier
 * ones, so the order of the blocks matters. Everything is placed in 1920x1080 units under one
 * scale set at the start of Draw, and the layout's y-up points pass through ToImage before they
 * are used as picture positions. Clips and dashes are context state, so each is undone before the
 * next layer.
 */
#include "game/art/TableArt.h"

#include <algorithm>
#include <cmath>

#include "game/art/SuitShapes.h"

namespace truco {

using engine::Color;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kW = TableArt::kWidth;
constexpr double kH = TableArt::kHeight;
// The table top (felt plus rim), a stadium shape.
constexpr double kTableX = 120, kTableY = 96, kTableW = kW - 240, kTableH = kH - 192;
constexpr double kRim = 58;

// Moves each channel the fraction f of the way to white. Both helpers return alpha 1, so WithAlpha
// has to be applied to their result, not to their argument.
Color Lighter(Color c, float f) { return {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, 1}; }
// Multiplies by f, so a smaller f is darker: 0.18 is nearly black, 0.8 only a shade down.
Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, 1}; }

// Canvas places are y-up; the picture is y-down.
engine::Vec2 ToImage(engine::Vec2 v) { return {v.x, float(kH - v.y)}; }

// Two half circles of radius h / 2, joined by the straight lines cairo_arc adds from the current
// point. Needs w >= h. It only appends to the path, so callers clear the old one first.
void Stadium(cairo_t* cr, double x, double y, double w, double h) {
  double r = h / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, kPi / 2);
  cairo_arc(cr, x + r, y + r, r, kPi / 2, 1.5 * kPi);
  cairo_close_path(cr);
}

// One rounded outline serves both the fill and the border. The fill gets 0.6 of the border's
// alpha: 0.35 gives 0.21.
void CardMark(engine::Painter& p, engine::Vec2 at, Color felt, double w, double h, double alpha) {
  p.RoundedRect(at.x - w / 2, at.y - h / 2, w, h, 12);
  p.FillColor(Darker(felt, 0.8f).WithAlpha(float(alpha * 0.6)), true);
  cairo_set_dash(p.cr(), nullptr, 0, 0);
  p.StrokeColor(Lighter(felt, 0.5f).WithAlpha(float(alpha)), 2.5);
}

}  // namespace

void TableArt::Draw(engine::Painter& p, const TableLayout& layout, int index) {
  cairo_t* cr = p.cr();
  cairo_save(cr);
  cairo_scale(cr, p.width() / kW, p.height() / kH);
  const Color felt = layout.felt;
  const Color woods[5] = {Color::Rgb8(112, 62, 30), Color::Rgb8(70, 44, 30), Color::Rgb8(130, 84, 44),
                          Color::Rgb8(54, 36, 30), Color::Rgb8(150, 100, 56)};
  const Color trims[5] = {Color::Rgb8(230, 190, 90), Color::Rgb8(200, 210, 224), Color::Rgb8(236, 200, 110),
                          Color::Rgb8(214, 190, 240), Color::Rgb8(240, 220, 170)};
  // The double modulo keeps the result in 0 to 4 for a negative index too: 7 gives 2, -1 gives 4.
  const Color wood = woods[((index % 5) + 5) % 5];
  const Color trim = trims[((index % 5) + 5) % 5];

  // The room: dark planks under a warm lamp.
  p.SetRadial(kW / 2, kH / 2, 100, kW / 2, kH / 2, kW * 0.7, {{0, Darker(wood, 0.7f)}, {1, Darker(wood, 0.18f)}});
  cairo_paint(cr);
  // Plank seams every 1920 / 16 = 120 units.
  for (int i = 0; i < 16; ++i) {
    cairo_new_path(cr);
    cairo_move_to(cr, i * kW / 16, 0);
    cairo_line_to(cr, i * kW / 16, kH);
    p.StrokeColor(Color{0, 0, 0, 0.25f}, 3);
  }

  // Shadow of the table on the floor, then the rim.
  p.SoftShadow([&](cairo_t* c) { Stadium(c, kTableX, kTableY + 10, kTableW, kTableH); }, 40, 0, 16,
               Color{0, 0, 0, 0.7f});
  cairo_new_path(cr);
  Stadium(cr, kTableX, kTableY, kTableW, kTableH);
  // The stops at 0.5 and 0.52 lie almost together, which makes a sharp edge at mid height rather
  // than a smooth fade.
  p.SetLinear(0, kTableY, 0, kTableY + kTableH,
              {{0, Lighter(wood, 0.25f)}, {0.5, wood}, {0.52, Darker(wood, 0.8f)}, {1, Darker(wood, 0.6f)}});
  p.Fill();
  // Wood grain along the rim.
  cairo_save(cr);
  cairo_new_path(cr);
  Stadium(cr, kTableX, kTableY, kTableW, kTableH);
  cairo_clip(cr);
  // Each ring is inset 5.5 more than the last and loses twice that in width and height, so all
  // stay concentric. The last is inset 6 + 8 * 5.5 = 50, exactly where the bumper begins (kRim -
  // 8).
  for (int i = 0; i < 9; ++i) {
    cairo_new_path(cr);
    Stadium(cr, kTableX + 6 + i * 5.5, kTableY + 6 + i * 5.5, kTableW - 12 - i * 11, kTableH - 12 - i * 11);
    p.StrokeColor(Darker(wood, 0.7f).WithAlpha(0.22f), 1.5);
  }
  cairo_restore(cr);
  cairo_new_path(cr);
  Stadium(cr, kTableX + 3, kTableY + 3, kTableW - 6, kTableH - 6);
  p.StrokeColor(Lighter(wood, 0.45f).WithAlpha(0.6f), 3);
  // Padded leather bumper between rim and felt.
  cairo_new_path(cr);
  // Reaches 8 units beyond the felt on every side; the felt painted next leaves just that band
  // visible.
  Stadium(cr, kTableX + kRim - 8, kTableY + kRim - 8, kTableW - 2 * kRim + 16, kTableH - 2 * kRim + 16);
  p.SetLinear(0, kTableY, 0, kTableY + kTableH, {{0, Color::Rgb8(60, 40, 34)}, {1, Color::Rgb8(24, 16, 14)}});
  p.Fill();

  // The felt.
  const double fx = kTableX + kRim, fy = kTableY + kRim, fw = kTableW - 2 * kRim, fh = kTableH - 2 * kRim;
  cairo_new_path(cr);
  Stadium(cr, fx, fy, fw, fh);
  p.SetRadial(kW / 2, kH / 2 - 60, 60, kW / 2, kH / 2, fw * 0.55,
              {{0, Lighter(felt, 0.28f)}, {0.6, felt}, {1, Darker(felt, 0.55f)}});
  p.Fill();
  cairo_save(cr);
  cairo_new_path(cr);
  Stadium(cr, fx, fy, fw, fh);
  // The clip holds the motif and the lamp light inside the felt. It lasts until the cairo_restore
  // after the light pool.
  cairo_clip(cr);
  // A motif woven into the felt, different on each table.
  const Color motif = Lighter(felt, 0.35f).WithAlpha(0.07f);
  switch (((index % 5) + 5) % 5) {
    case 1:
      // Diagonals both ways from each point on the top edge. The range runs kH past both sides
      // because a 45 degree line shifts by kH on its way down, and the lower corners would
      // otherwise stay bare.
      for (double d = -kH; d < kW + kH; d += 70) {
        cairo_new_path(cr);
        cairo_move_to(cr, d, 0);
        cairo_line_to(cr, d + kH, kH);
        cairo_move_to(cr, d, 0);
        cairo_line_to(cr, d - kH, kH);
        p.StrokeColor(motif, 2);
      }
      break;
    case 3:
      for (double y = fy + 30; y < fy + fh; y += 80)
        for (double x = fx + 40 + (int((y - fy) / 80) % 2) * 40; x < fx + fw; x += 80) {
          p.Star(x, y, 10, 4, 5);
          p.FillColor(motif);
        }
      break;
    case 4:
      for (double y = fy; y < fy + fh; y += 8) {
        cairo_new_path(cr);
        cairo_move_to(cr, fx, y);
        cairo_line_to(cr, fx + fw, y);
        p.StrokeColor(Color{0, 0, 0, 0.05f}, 2);
      }
      break;
    default: break;
  }
  // The light pool of the lamp above.
  p.SetRadial(kW / 2, kH / 2 - 40, 0, kW / 2, kH / 2 - 40, fw * 0.45, {{0, Color{1, 0.95f, 0.8f, 0.12f}}, {1, Color{1, 1, 1, 0}}});
  cairo_paint(cr);
  cairo_restore(cr);

  // Trim line, and a stitched one on the leather table.
  cairo_new_path(cr);
  Stadium(cr, fx + 34, fy + 34, fw - 68, fh - 68);
  if (index % 5 == 4) {
    const double dash[] = {14, 10};
    cairo_set_dash(cr, dash, 2, 0);
  }
  p.StrokeColor(trim.WithAlpha(0.45f), 3);
  // The dash would otherwise carry over to the inner trim line and every later stroke.
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_new_path(cr);
  Stadium(cr, fx + 44, fy + 44, fw - 88, fh - 88);
  p.StrokeColor(trim.WithAlpha(0.18f), 1.5);

  // The emblem in the middle: the four suits around a ring.
  const double cx = kW / 2, cy = kH / 2;
  p.Ellipse(cx, cy, 200, 132);
  p.StrokeColor(trim.WithAlpha(0.16f), 4);
  const int suits[4] = {3, 2, 1, 0};
  for (int i = 0; i < 4; ++i) {
    // Starts at the top and goes clockwise in quarter turns: clubs on top, hearts right, spades
    // below, diamonds left.
    double a = -kPi / 2 + i * kPi / 2;
    double sx = cx + std::cos(a) * 200, sy = cy + std::sin(a) * 132;
    p.Circle(sx, sy, 30);
    p.FillColor(Darker(felt, 0.9f));
    cairo_save(cr);
    SuitShapes::Path(cr, suits[i], sx, sy, 40);
    p.FillColor(trim.WithAlpha(0.2f));
    cairo_restore(cr);
  }
  engine::TextStyle t;
  t.size = 58;
  t.bold = true;
  t.serif = true;
  t.color = trim.WithAlpha(0.14f);
  p.Text("TRUCO", cx, cy, t);

  // The ring where the seats' cards land (the places lie on it), then the
  // deck pile and the turned card.
  engine::Vec2 span{0, 0};
  // Finds how far the card places reach from the centre. Distances suffice, so the y-up points
  // need no ToImage here. Places reaching 300 by 170 give rings of 390 by 290 and 400 by 300.
  for (const engine::Vec2& at : layout.cardPlaces) {
    span.x = std::max(span.x, float(std::abs(at.x - cx)));
    span.y = std::max(span.y, float(std::abs(at.y - cy)));
  }
  p.Ellipse(cx, cy, span.x + 90, span.y + 120);
  p.StrokeColor(Lighter(felt, 0.4f).WithAlpha(0.12f), 2.5);
  p.Ellipse(cx, cy, span.x + 100, span.y + 130);
  p.StrokeColor(Darker(felt, 0.6f).WithAlpha(0.25f), 2);
  const engine::Vec2 deck = ToImage(layout.deck);
  CardMark(p, deck, felt, 132, 184, 0.35);
  for (int i = 0; i < 3; ++i) {
    p.RoundedRect(deck.x - 56 + i * 3, deck.y - 82 - i * 3, 112, 164, 10);
    p.StrokeColor(trim.WithAlpha(0.12f), 1.5);
  }
  const engine::Vec2 vira = ToImage(layout.manilha);
  cairo_save(cr);
  cairo_translate(cr, vira.x, vira.y);
  // With the origin moved to the card's centre, the quarter turn lays the mark on its side, so it
  // shows out from under the deck mark.
  cairo_rotate(cr, kPi / 2);
  CardMark(p, {0, 0}, felt, 132, 184, 0.35);
  p.Star(0, 0, 22, 9, 5, 0);
  p.FillColor(trim.WithAlpha(0.25f));
  cairo_restore(cr);
  cairo_restore(cr);
  // The seed depends only on the index, so a table gets the same grain each time it is drawn.
  p.AddGrain(0.035, std::uint64_t(1000 + index));
}

}  // namespace truco
