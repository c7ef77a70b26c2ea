/*
 * Draws the coin, the experience star and the card packs, each on a transparent canvas. Width and
 * Height tell a caller how large that canvas has to be, and the drawing relies on it, since
 * coordinates are fixed numbers or come from those two methods. Draw clears the canvas, then sends
 * the coin and the packs to their own methods and paints the star in place. Shapes are layered
 * from back to front: shadow, body, outline, details.
 */
#include "game/art/IconArt.h"

#include <cmath>

#include "game/art/SuitShapes.h"

namespace truco {

using engine::Color;
using engine::TextStyle;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Whatever is not the coin or the star counts as a pack, the same split as the default case in
// Draw. A kind added to the enum would get the pack size and the look of PackTraditional, but an
// empty Name until it has a case there.
bool IsPack(IconKind k) { return k != IconKind::Coin && k != IconKind::Experience; }

// f is the share of the way to white: a channel of 0.2 with f 0.45 becomes 0.2 + 0.8 * 0.45 =
// 0.56. In Darker f is the share that is kept, so there a smaller f has the stronger effect. Both
// return alpha 1.
Color Lighter(Color c, float f) { return {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, 1}; }
Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, 1}; }

}  // namespace

int IconArt::Width(IconKind kind) { return IsPack(kind) ? 200 : 128; }
int IconArt::Height(IconKind kind) { return IsPack(kind) ? 270 : 128; }

std::string IconArt::Name(IconKind kind) {
  switch (kind) {
    case IconKind::Coin: return "coin";
    case IconKind::Experience: return "experience";
    case IconKind::PackTraditional: return "tradiciona01";
    case IconKind::PackSpecial: return "especial01";
    case IconKind::PackUltimate: return "ultimate01";
    case IconKind::PackLegendary: return "legendary01";
    case IconKind::PackWorldCup: return "packworldcup";
  }
  return "";
}

const std::vector<IconKind>& IconArt::All() {
  // Built once, on the first call, so the reference stays valid for later callers. The list is
  // kept by hand: a new kind has to be added here too.
  static const std::vector<IconKind> all{IconKind::Coin,          IconKind::Experience,   IconKind::PackTraditional,
                                         IconKind::PackSpecial,   IconKind::PackUltimate, IconKind::PackLegendary,
                                         IconKind::PackWorldCup};
  return all;
}

void IconArt::DrawCoin(engine::Painter& p, double cx, double cy, double r) {
  cairo_t* cr = p.cr();
  p.SoftShadow([&](cairo_t* c) { cairo_arc(c, cx, cy + r * 0.06, r, 0, 2 * kPi); }, 6, 0, 3, Color{0, 0, 0, 0.45f});
  // The coin's edge, then its face.
  p.Circle(cx, cy + r * 0.06, r);
  p.FillColor(Color::Rgb8(170, 110, 20));
  p.Circle(cx, cy, r);
  p.SetLinear(cx - r, cy - r, cx + r, cy + r,
              {{0, Color::Rgb8(255, 240, 150)}, {0.5, Color::Rgb8(244, 190, 40)}, {1, Color::Rgb8(200, 130, 20)}});
  p.Fill(true);
  p.StrokeColor(Color::Rgb8(150, 96, 16), r * 0.05);
  p.Circle(cx, cy, r * 0.78);
  p.SetLinear(cx + r, cy + r, cx - r, cy - r,
              {{0, Color::Rgb8(255, 236, 140)}, {0.5, Color::Rgb8(236, 176, 34)}, {1, Color::Rgb8(210, 140, 24)}});
  p.Fill(true);
  p.StrokeColor(Color::Rgb8(186, 120, 20), r * 0.035);
  // Dotted rim.
  for (int i = 0; i < 24; ++i) {
    // 24 steps of 15 degrees; 0.89 is halfway between the inner disc at 0.78 and the rim at 1.
    double a = i * kPi / 12;
    p.Circle(cx + std::cos(a) * r * 0.89, cy + std::sin(a) * r * 0.89, r * 0.035);
    p.FillColor(Color::Rgb8(255, 245, 190));
  }
  cairo_save(cr);
  // A dark copy goes down first and the light one lands 3% of r up and to the left, which makes
  // the symbol look raised.
  SuitShapes::Path(cr, 3, cx, cy, r * 0.95);
  p.FillColor(Color::Rgb8(176, 112, 16));
  cairo_restore(cr);
  cairo_save(cr);
  SuitShapes::Path(cr, 3, cx - r * 0.03, cy - r * 0.03, r * 0.95);
  p.SetLinear(0, cy - r * 0.5, 0, cy + r * 0.5, {{0, Color::Rgb8(255, 250, 210)}, {1, Color::Rgb8(248, 200, 70)}});
  p.Fill();
  cairo_restore(cr);
  // Shine.
  p.Ellipse(cx - r * 0.35, cy - r * 0.45, r * 0.3, r * 0.14);
  p.FillColor(Color{1, 1, 1, 0.45f});
}

void IconArt::DrawPack(engine::Painter& p, IconKind kind) {
  cairo_t* cr = p.cr();
  const double w = Width(kind), h = Height(kind);
  Color foil;
  std::string label;
  int rarity = 0;
  switch (kind) {
    case IconKind::PackSpecial: foil = Color::Rgb8(130, 70, 200), label = "ESPECIAL", rarity = 1; break;
    case IconKind::PackUltimate: foil = Color::Rgb8(200, 30, 50), label = "ULTIMATE", rarity = 2; break;
    case IconKind::PackLegendary: foil = Color::Rgb8(232, 170, 30), label = "LENDÁRIO", rarity = 3; break;
    case IconKind::PackWorldCup: foil = Color::Rgb8(20, 140, 80), label = "COPA", rarity = 2; break;
    default: foil = Color::Rgb8(30, 110, 200), label = "TRADICIONAL", rarity = 0; break;
  }
  // A foil wrapper with crimped ends.
  auto wrapper = [&](cairo_t* c) {
    // Starting a new path lets the outline be traced again for shadow, fill and clip. The ten top
    // steps are 16.4 apart with the odd ones 6 lower, and along the bottom the odd ones are 6
    // higher, so both ends zigzag into the pack.
    cairo_new_path(c);
    double x0 = 18, x1 = w - 18, y0 = 14, y1 = h - 14;
    cairo_move_to(c, x0, y0);
    for (int i = 1; i <= 10; ++i) cairo_line_to(c, x0 + (x1 - x0) * i / 10.0, y0 + (i % 2 ? 6 : 0));
    cairo_line_to(c, x1 - 4, y1 - 30);
    cairo_line_to(c, x1, y1);
    for (int i = 9; i >= 0; --i) cairo_line_to(c, x0 + (x1 - x0) * i / 10.0, y1 - (i % 2 ? 6 : 0));
    cairo_line_to(c, x0 + 4, y0 + 30);
    cairo_close_path(c);
  };
  p.SoftShadow(wrapper, 8, 0, 4, Color{0, 0, 0, 0.5f});
  wrapper(cr);
  p.SetLinear(0, 0, w, h, {{0, Lighter(foil, 0.45f)}, {0.3, foil}, {0.5, Lighter(foil, 0.3f)}, {0.7, Darker(foil, 0.7f)},
                           {1, foil}});
  p.Fill(true);
  p.StrokeColor(Darker(foil, 0.5f), 2.5);
  // The clip cuts the slanted strokes and full-width bands off at the wrapper's edge, and ends
  // with the restore, before the cards are drawn.
  cairo_save(cr);
  wrapper(cr);
  cairo_clip(cr);
  // Diagonal sheen and crimp bands.
  for (int i = 0; i < 6; ++i) {
    cairo_new_path(cr);
    cairo_move_to(cr, -40 + i * 60, h);
    cairo_line_to(cr, 40 + i * 60, 0);
    p.StrokeColor(Color{1, 1, 1, 0.08f}, 14);
  }
  p.RoundedRect(0, 14, w, 22, 0);
  p.FillColor(Darker(foil, 0.75f).WithAlpha(0.7f));
  p.RoundedRect(0, h - 36, w, 22, 0);
  p.FillColor(Darker(foil, 0.75f).WithAlpha(0.7f));
  cairo_restore(cr);
  // Fanned cards peeking in the middle.
  for (int i = -1; i <= 1; ++i) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h * 0.52);
    cairo_rotate(cr, i * 0.25);
    p.RoundedRect(-32, -50, 64, 92, 8);
    p.FillColor(Color::Rgb8(252, 250, 244), true);
    p.StrokeColor(Color::Rgb8(120, 110, 100), 1.5);
    SuitShapes::Draw(cr, i == -1 ? 2 : i == 0 ? 3 : 0, 0, -4, 34);
    cairo_restore(cr);
  }
  // Stars for the pack's grade.
  for (int i = 0; i <= rarity; ++i) {
    // Dividing by 2.0 keeps the half steps, so the row stays centred: rarity 1 gives offsets -12
    // and 12, rarity 3 gives -36, -12, 12 and 36.
    double sx = w / 2 + (i - rarity / 2.0) * 24;
    p.Star(sx, 62, 10, 4.5, 5);
    p.FillColor(Color::Rgb8(255, 244, 180), true);
    p.StrokeColor(Darker(foil, 0.5f), 1.2);
  }
  // Label band.
  p.RoundedRect(26, h - 84, w - 52, 34, 8);
  p.SetLinear(0, h - 84, 0, h - 50, {{0, Color::Rgb8(40, 30, 30)}, {1, Color::Rgb8(14, 10, 12)}});
  p.Fill(true);
  p.StrokeColor(Lighter(foil, 0.5f), 2);
  TextStyle t;
  t.size = 20;
  t.bold = true;
  t.color = Color::Rgb8(255, 240, 200);
  t = p.FitText(label, t, w - 70);
  p.Text(label, w / 2, h - 67, t);
}

void IconArt::Draw(engine::Painter& p, IconKind kind) {
  cairo_t* cr = p.cr();
  p.Clear(Color::Clear());
  switch (kind) {
    case IconKind::Coin: DrawCoin(p, 64, 62, 52); break;
    case IconKind::Experience: {
      const double cx = 64, cy = 64;
      p.SoftShadow([&](cairo_t* c) {
        cairo_save(c);
        cairo_new_path(c);
        // Ten corners, 36 degrees apart from the top, alternate between radius 56 and 24. These
        // sizes and the centre must match the star below, or the shadow no longer fits it.
        for (int i = 0; i < 10; ++i) {
          double a = -kPi / 2 + i * kPi / 5, r = i % 2 ? 24 : 56;
          if (i == 0) cairo_move_to(c, cx + r * std::cos(a), cy + 4 + r * std::sin(a));
          else cairo_line_to(c, cx + r * std::cos(a), cy + 4 + r * std::sin(a));
        }
        cairo_close_path(c);
        cairo_restore(c);
      }, 6, 0, 3, Color{0, 0, 0, 0.45f});
      // A five-pointed star reaches 56 up but only about 45 down, so the shift of 4 brings it
      // nearer the middle: y 12 to 113 of 128.
      p.Star(cx, cy + 4, 56, 24, 5);
      p.SetLinear(cx - 50, cy - 50, cx + 50, cy + 50,
                  {{0, Color::Rgb8(150, 230, 255)}, {0.5, Color::Rgb8(40, 140, 240)}, {1, Color::Rgb8(20, 70, 170)}});
      p.Fill(true);
      p.StrokeColor(Color::Rgb8(14, 50, 120), 3);
      p.Star(cx, cy + 4, 40, 17, 5);
      p.StrokeColor(Color{1, 1, 1, 0.5f}, 1.5);
      TextStyle t;
      t.size = 26;
      t.bold = true;
      t.color = Color::Rgb8(255, 255, 255);
      t.outline = 2.5;
      t.outlineColor = Color::Rgb8(14, 50, 120);
      p.Text("XP", cx, cy + 8, t);
      (void)cr;
      break;
    }
    default: DrawPack(p, kind); break;
  }
}

}  // namespace truco
