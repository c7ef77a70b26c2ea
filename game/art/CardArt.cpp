/*
 * Paints playing cards in code, fronts and back, on a Painter of kWidth by kHeight. DrawFace and
 * DrawBack are the complete pictures: they clear the surface, lay down the blank paper and then
 * add their own layers, while the other drawing methods add one layer each and rely on what is
 * already beneath. The rank decides the middle of a face: a court figure, the ace or a pattern of
 * pips. Cairo's fill, stroke and clip use up the current path unless told to keep it, which is why
 * the same outline is often built several times in a row.
 */
#include "game/art/CardArt.h"

#include <cmath>
#include <vector>

#include "game/art/SuitShapes.h"

namespace truco {

using engine::Color;
using engine::GradientStop;
using engine::Painter;
using engine::TextStyle;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kW = CardArt::kWidth;
constexpr double kH = CardArt::kHeight;
// Corner radius of the outermost outline; CardOutline reduces it by its inset so that nested
// outlines stay parallel.
constexpr double kRadius = 20;
constexpr double kMargin = 4;  // transparent edge so the shadow fits and edges stay smooth

const Color kPaperTop = Color::Rgb8(255, 253, 247);
const Color kPaperBottom = Color::Rgb8(244, 239, 226);
const Color kGold = Color::Rgb8(214, 168, 64);
const Color kGoldDark = Color::Rgb8(150, 108, 30);

// Ranks are positions in the game's order, not printed numbers: rank 1 is a 4 and has four pips,
// rank 13 is a 3 and has three. Must agree with RankLabel. Zero means no pip pattern, as for the
// courts and the ace, which DrawFace sends elsewhere.
int PipCount(int rank) {
  switch (rank) {
    case 1: return 4;
    case 2: return 5;
    case 3: return 6;
    case 4: return 7;
    case 12: return 2;
    case 13: return 3;
    default: return 0;
  }
}

// Adds a rounded rectangle to the current path without clearing what is there, so a caller with a
// path in progress starts with cairo_new_path. At inset 0 the box begins at 4 with radius 20, at
// inset 1 at 5 with radius 19; the floor of 2 keeps the radius positive for large insets. Cairo
// joins the four arcs with the straight sides, and the new sub-path prevents a stray line from an
// earlier point to the first arc.
void CardOutline(cairo_t* cr, double inset) {
  double x = kMargin + inset, y = kMargin + inset;
  double w = kW - 2 * x, h = kH - 2 * y, r = std::max(2.0, kRadius - inset);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}


}  // namespace

// Ten ranks in four suits, 40 cards. Ranks 5 to 7 have labels in RankLabel but do not belong to
// the deck.
bool CardArt::IsDeckCard(int rank, int suit) {
  return suit >= 0 && suit <= 3 && ((rank >= 1 && rank <= 4) || (rank >= 8 && rank <= 13));
}

std::string CardArt::FaceName(int rank, int suit) {
  return std::to_string(rank) + "-" + std::to_string(suit);
}

// The queen comes before the jack: 8 is Q, 9 is J and 10 is K. The rank tests in DrawCourtHalf
// depend on this order. Other ranks give "?" rather than null, so the result can be drawn as it
// is.
const char* CardArt::RankLabel(int rank) {
  switch (rank) {
    case 1: return "4";
    case 2: return "5";
    case 3: return "6";
    case 4: return "7";
    case 5: return "8";
    case 6: return "9";
    case 7: return "10";
    case 8: return "Q";
    case 9: return "J";
    case 10: return "K";
    case 11: return "A";
    case 12: return "2";
    case 13: return "3";
    default: return "?";
  }
}

// The shadow goes down first so that the paper covers its middle and just the rim shows. Nothing
// is cleared here; DrawFace and DrawBack do that beforehand.
void CardArt::DrawBlank(Painter& p) {
  cairo_t* cr = p.cr();
  p.SoftShadow([](cairo_t* c) { CardOutline(c, 1); }, 5, 0, 1.5, Color{0, 0, 0, 0.35f});
  cairo_new_path(cr);
  CardOutline(cr, 0);
  p.SetLinear(0, 0, 0, kH, {{0, kPaperTop}, {1, kPaperBottom}});
  p.Fill(true);
  p.StrokeColor(Color::Rgb8(176, 168, 150), 1.5);
}

void CardArt::DrawCorners(Painter& p, int rank, int suit) {
  cairo_t* cr = p.cr();
  Color ink = SuitShapes::Ink(suit);
  const char* label = RankLabel(rank);
  for (int corner = 0; corner < 2; ++corner) {
    cairo_save(cr);
    if (corner == 1) {
      // Moving the origin to the far corner and turning by half a circle sends (x, y) to (kW - x,
      // kH - y). The label at (40, 44) therefore lands upside down at (kW - 40, kH - 44), and one
      // set of coordinates serves both corners.
      cairo_translate(cr, kW, kH);
      cairo_rotate(cr, kPi);
    }
    TextStyle style;
    style.size = 66;
    style.bold = true;
    style.color = ink;
    style = p.FitText(label, style, 54);
    p.Text(label, 40, 44, style);
    SuitShapes::Draw(cr, suit, 40, 100, 40);
    cairo_restore(cr);
  }
}

// Lays the pips out on three columns and three rows, with the seventh pip on a row of its own. A
// count outside 2 to 7 leaves the list empty and no pip is drawn.
void CardArt::DrawPips(Painter& p, int count, int suit) {
  cairo_t* cr = p.cr();
  const double left = 100, mid = kW / 2, right = kW - 100;
  const double top = 84, bottom = kH - 84, centre = kH / 2;
  const double size = 58;
  struct P {
    double x, y;
  };
  std::vector<P> pips;
  switch (count) {
    case 2: pips = {{mid, top}, {mid, bottom}}; break;
    case 3: pips = {{mid, top}, {mid, centre}, {mid, bottom}}; break;
    case 4: pips = {{left, top}, {right, top}, {left, bottom}, {right, bottom}}; break;
    case 5: pips = {{left, top}, {right, top}, {mid, centre}, {left, bottom}, {right, bottom}}; break;
    case 6:
      pips = {{left, top}, {right, top}, {left, centre}, {right, centre}, {left, bottom}, {right, bottom}};
      break;
    case 7:
      // The odd pip sits halfway between the top and centre rows, so it stays upright and the
      // seven looks different from either end.
      pips = {{left, top},    {right, top},    {mid, (top + centre) / 2}, {left, centre},
              {right, centre}, {left, bottom}, {right, bottom}};
      break;
    default: break;
  }
  // Lower pips point down, as printed decks do. One shadow pass for all.
  p.SoftShadow(
      [&](cairo_t* c) {
        // The slack of 1 keeps pips on the centre row upright; of the six, the two at the bottom
        // are turned. The draw loop below uses the same test, and the two must agree or a shadow
        // would point the other way from its pip.
        for (const P& q : pips) SuitShapes::Path(c, suit, q.x, q.y, size, q.y > centre + 1);
      },
      3, 0, 1.5, Color{0, 0, 0, 0.18f});
  for (const P& q : pips) SuitShapes::Draw(cr, suit, q.x, q.y, size, q.y > centre + 1);
}

void CardArt::DrawAce(Painter& p, int suit) {
  cairo_t* cr = p.cr();
  const double cx = kW / 2, cy = kH / 2;
  // A filigree medallion behind the big pip, in the suit's ink.
  Color ink = SuitShapes::Ink(suit);
  // Sixteen petals 22.5 degrees apart. Each is described once, pointing up from 70 to 112 units
  // off the centre, and the rotation carries it to its place. Alternate petals are fainter.
  for (int i = 0; i < 16; ++i) {
    double a = i * kPi / 8;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, a);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -70);
    cairo_curve_to(cr, 18, -86, 14, -104, 0, -112);
    cairo_curve_to(cr, -14, -104, -18, -86, 0, -70);
    p.FillColor(ink.WithAlpha(i % 2 ? 0.10f : 0.18f));
    cairo_restore(cr);
  }
  p.Circle(cx, cy, 78);
  p.StrokeColor(kGold, 3);
  p.Circle(cx, cy, 84);
  p.StrokeColor(ink.WithAlpha(0.35f), 1.2);
  p.SoftShadow([&](cairo_t* c) { SuitShapes::Path(c, suit, cx, cy, 118); }, 6, 0, 3, Color{0, 0, 0, 0.3f});
  SuitShapes::Draw(cr, suit, cx, cy, 118);
  // Highlight so the big pip reads as printed foil, not a flat blob.
  cairo_save(cr);
  cairo_new_path(cr);
  SuitShapes::Path(cr, suit, cx, cy, 118);
  // The clip confines the highlight to the pip's outline. A cairo clip can only be narrowed, so
  // the surrounding save and restore is what lifts it again for later drawing.
  cairo_clip(cr);
  p.Ellipse(cx - 22, cy - 34, 30, 20);
  p.SetRadial(cx - 22, cy - 34, 0, 32, {{0, Color{1, 1, 1, 0.35f}}, {1, Color{1, 1, 1, 0}}});
  p.Fill();
  cairo_restore(cr);
}

// Draws one upright half figure in the box x, y, w, h, whose lower edge is the card's dividing
// line. Positions are mostly fractions of the box or of the head radius, so the figure scales with
// it. Rank 8 is the queen, 10 the king, and whatever else arrives is drawn as the jack. The order
// matters, since later parts cover earlier ones: robe, collar, neck, hair, face, headwear, held
// object, suit. Some strokes run past the box, and DrawCourt's clip trims those that leave the
// frame.
void CardArt::DrawCourtHalf(Painter& p, int rank, int suit, double x, double y, double w, double h) {
  cairo_t* cr = p.cr();
  const bool red = SuitShapes::IsRed(suit);
  // Robe colours alternate by suit so the twelve courts do not all look alike.
  const Color robeA = (suit == 0 || suit == 3) ? Color::Rgb8(186, 32, 44) : Color::Rgb8(32, 64, 150);
  // The reverse of robeA, so the front panel stands out from the robe; the jack's beret takes this
  // colour as well.
  const Color robeB = (suit == 0 || suit == 3) ? Color::Rgb8(32, 64, 150) : Color::Rgb8(186, 32, 44);
  const Color skin = Color::Rgb8(246, 214, 182);
  const Color skinShade = Color::Rgb8(224, 182, 146);
  const Color outline = Color::Rgb8(40, 30, 30);
  const Color hair = rank == 10 ? Color::Rgb8(236, 232, 222)
                   : rank == 8  ? Color::Rgb8(232, 184, 70)
                                : Color::Rgb8(120, 72, 36);
  // Slightly right of the middle, which leaves room for the held object at 0.16 of the width.
  const double cx = x + w * 0.54;
  const double headY = y + h * 0.44;
  const double headR = w * 0.185;

  // Shoulders and robe, rising from the dividing line.
  const double shoulderY = y + h * 0.72;
  // Needed three times: for the fill, for the clip around the panel and trimmings, and for the
  // final outline.
  auto robePath = [&](cairo_t* c) {
    cairo_new_path(c);
    cairo_move_to(c, x, y + h);
    cairo_curve_to(c, x, shoulderY + h * 0.08, x + w * 0.12, shoulderY - h * 0.02, cx - w * 0.2, shoulderY - h * 0.04);
    cairo_line_to(c, cx + w * 0.2, shoulderY - h * 0.04);
    cairo_curve_to(c, x + w * 0.88, shoulderY - h * 0.02, x + w, shoulderY + h * 0.08, x + w, y + h);
    cairo_close_path(c);
  };
  robePath(cr);
  // Multiplying shades the robe from a brighter middle to a darker right edge. The factor 1.1 does
  // not push a channel past 1 with these colours: the largest, 186 / 255, becomes about 0.80.
  p.SetLinear(x, 0, x + w, 0, {{0, robeA}, {0.5, robeA.WithAlpha(1) * Color{1.1f, 1.1f, 1.1f, 1}}, {1, robeA * Color{0.8f, 0.8f, 0.8f, 1}}});
  p.Fill();
  // Front panel in the second colour, with a gold trim.
  cairo_save(cr);
  robePath(cr);
  cairo_clip(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, cx - w * 0.13, shoulderY - h * 0.05);
  cairo_line_to(cr, cx + w * 0.13, shoulderY - h * 0.05);
  cairo_line_to(cr, cx + w * 0.2, y + h);
  cairo_line_to(cr, cx - w * 0.2, y + h);
  cairo_close_path(cr);
  p.FillColor(robeB, true);
  p.StrokeColor(kGold, 4);
  for (int i = 0; i < 3; ++i) {
    p.Circle(cx, shoulderY + h * (0.06 + 0.08 * i), w * 0.018);
    p.FillColor(kGold);
  }
  if (rank == 10) {
    // Ermine trim along the shoulders.
    cairo_new_path(cr);
    cairo_move_to(cr, x - 4, shoulderY + h * 0.12);
    cairo_curve_to(cr, x + w * 0.2, shoulderY - h * 0.02, x + w * 0.8, shoulderY - h * 0.02, x + w + 4, shoulderY + h * 0.12);
    p.StrokeColor(Color::Rgb8(250, 248, 240), 10);
    for (int i = 0; i < 7; ++i) {
      double t = (i + 0.5) / 7;
      double ex = x + w * t;
      // The sine makes the spots follow the curved band: the middle one (i = 3, t = 0.5) sits at
      // shoulderY, the outer ones lower, about 0.08 of h beneath it.
      double ey = shoulderY + h * 0.1 - std::sin(t * kPi) * h * 0.1;
      p.Ellipse(ex, ey, 1.5, 2.6);
      p.FillColor(Color::Rgb8(30, 30, 30));
    }
  } else {
    for (int i = 0; i < 6; ++i) {
      double sx = x + w * (0.06 + 0.17 * i);
      // Leaves out stripes that would cross the front panel around cx. With cx at 0.54 of the
      // width, those at 0.40 and 0.57 are skipped.
      if (std::abs(sx - cx) < w * 0.2) continue;
      cairo_new_path(cr);
      cairo_move_to(cr, sx, y + h);
      cairo_line_to(cr, sx + w * 0.03, shoulderY + h * 0.06);
      p.StrokeColor(rank == 8 ? Color::Rgb8(250, 240, 210) : kGold, 2.5);
    }
  }
  cairo_restore(cr);
  // Outlined after the restore, because inside the clip the outer half of the stroke would be cut
  // off, and after the panel and trimmings so that they do not paint over the edge.
  robePath(cr);
  p.StrokeColor(outline, 2);
  // Collar.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - w * 0.2, shoulderY - h * 0.04);
  cairo_curve_to(cr, cx - w * 0.1, shoulderY + h * 0.08, cx + w * 0.1, shoulderY + h * 0.08, cx + w * 0.2, shoulderY - h * 0.04);
  cairo_curve_to(cr, cx + w * 0.1, shoulderY, cx - w * 0.1, shoulderY, cx - w * 0.2, shoulderY - h * 0.04);
  cairo_close_path(cr);
  p.FillColor(Color::Rgb8(250, 246, 232), true);
  p.StrokeColor(outline, 1.5);
  // Neck.
  p.RoundedRect(cx - headR * 0.38, headY + headR * 0.6, headR * 0.76, shoulderY - headY - headR * 0.5, 4);
  // The neck ends 0.1 of headR below shoulderY, overlapping the collar painted before it, and its
  // upper end disappears behind the face painted next.
  p.FillColor(skinShade);

  // Hair behind the head: long for the queen, full for the king.
  if (rank == 8) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - headR * 1.2, headY + headR * 1.5);
    cairo_curve_to(cr, cx - headR * 1.6, headY - headR * 0.4, cx - headR * 0.8, headY - headR * 1.3, cx, headY - headR * 1.15);
    cairo_curve_to(cr, cx + headR * 0.8, headY - headR * 1.3, cx + headR * 1.6, headY - headR * 0.4, cx + headR * 1.2, headY + headR * 1.5);
    cairo_close_path(cr);
    p.FillColor(hair, true);
    p.StrokeColor(outline, 1.5);
  } else if (rank == 10) {
    p.Ellipse(cx, headY - headR * 0.1, headR * 1.22, headR * 1.15);
    p.FillColor(hair, true);
    p.StrokeColor(outline, 1.5);
  }
  // Face.
  p.Ellipse(cx, headY, headR * 0.92, headR * 1.05);
  p.SetRadial(cx - headR * 0.3, headY - headR * 0.3, headR * 0.1, cx, headY, headR * 1.1,
              {{0, skin}, {1, skinShade}});
  p.Fill(true);
  p.StrokeColor(outline, 1.6);
  // Eyes, brows, nose, mouth.
  for (int s = -1; s <= 1; s += 2) {
    // s mirrors the eye and brow about cx, so both sides change together.
    p.Ellipse(cx + s * headR * 0.36, headY - headR * 0.08, headR * 0.12, headR * 0.08);
    p.FillColor(Color::Rgb8(255, 255, 255), true);
    p.StrokeColor(outline, 1);
    p.Circle(cx + s * headR * 0.38, headY - headR * 0.08, headR * 0.055);
    p.FillColor(Color::Rgb8(50, 70, 110));
    cairo_new_path(cr);
    cairo_move_to(cr, cx + s * headR * 0.18, headY - headR * 0.3);
    cairo_curve_to(cr, cx + s * headR * 0.3, headY - headR * 0.4, cx + s * headR * 0.48, headY - headR * 0.38, cx + s * headR * 0.58, headY - headR * 0.28);
    p.StrokeColor(rank == 10 ? Color::Rgb8(150, 146, 140) : Color::Rgb8(90, 56, 30), 1.8);
  }
  cairo_new_path(cr);
  cairo_move_to(cr, cx, headY - headR * 0.02);
  cairo_curve_to(cr, cx - headR * 0.1, headY + headR * 0.25, cx - headR * 0.06, headY + headR * 0.32, cx + headR * 0.08, headY + headR * 0.3);
  p.StrokeColor(Color::Rgb8(170, 120, 90), 1.4);
  if (rank == 10) {
    // Beard and moustache.
    cairo_new_path(cr);
    // Painted after the face, whose chin it has to cover: it reaches 1.6 head radii below headY,
    // while the face ends at 1.05.
    cairo_move_to(cr, cx - headR * 0.85, headY + headR * 0.05);
    cairo_curve_to(cr, cx - headR * 0.8, headY + headR * 1.1, cx - headR * 0.3, headY + headR * 1.55, cx, headY + headR * 1.6);
    cairo_curve_to(cr, cx + headR * 0.3, headY + headR * 1.55, cx + headR * 0.8, headY + headR * 1.1, cx + headR * 0.85, headY + headR * 0.05);
    cairo_curve_to(cr, cx + headR * 0.5, headY + headR * 0.55, cx - headR * 0.5, headY + headR * 0.55, cx - headR * 0.85, headY + headR * 0.05);
    cairo_close_path(cr);
    p.FillColor(hair, true);
    p.StrokeColor(outline, 1.4);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - headR * 0.4, headY + headR * 0.5);
    cairo_curve_to(cr, cx - headR * 0.2, headY + headR * 0.35, cx + headR * 0.2, headY + headR * 0.35, cx + headR * 0.4, headY + headR * 0.5);
    p.StrokeColor(Color::Rgb8(160, 150, 140), 2.2);
  } else {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - headR * 0.22, headY + headR * 0.52);
    cairo_curve_to(cr, cx - headR * 0.08, headY + headR * 0.62, cx + headR * 0.08, headY + headR * 0.62, cx + headR * 0.22, headY + headR * 0.52);
    p.StrokeColor(Color::Rgb8(180, 50, 60), 2.2);
    p.Ellipse(cx - headR * 0.55, headY + headR * 0.3, headR * 0.16, headR * 0.1);
    p.FillColor(Color{0.95f, 0.45f, 0.45f, 0.35f});
    p.Ellipse(cx + headR * 0.55, headY + headR * 0.3, headR * 0.16, headR * 0.1);
    p.FillColor(Color{0.95f, 0.45f, 0.45f, 0.35f});
  }

  // Headwear.
  const double browY = headY - headR * 0.62;
  if (rank == 10 || rank == 8) {
    double cw = headR * (rank == 10 ? 1.0 : 0.8);
    double ch = headR * (rank == 10 ? 0.95 : 0.7);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - cw, browY);
    int spikes = rank == 10 ? 5 : 3;
    // Even steps are tips and odd ones the notches between them, with a tip at both ends. So
    // spikes = 5 gives eleven points and six tips, and spikes = 3 gives seven points and four
    // tips. The band drawn afterwards covers the base line.
    for (int i = 0; i <= spikes * 2; ++i) {
      double t = double(i) / (spikes * 2);
      double px = cx - cw + 2 * cw * t;
      double py = (i % 2 == 0) ? browY - ch : browY - ch * 0.45;
      cairo_line_to(cr, px, py);
    }
    cairo_line_to(cr, cx + cw, browY);
    cairo_close_path(cr);
    p.SetLinear(0, browY - ch, 0, browY, {{0, Color::Rgb8(255, 226, 120)}, {1, kGoldDark}});
    p.Fill(true);
    p.StrokeColor(outline, 1.5);
    p.RoundedRect(cx - cw * 1.04, browY - ch * 0.28, cw * 2.08, ch * 0.3, 3);
    p.FillColor(kGold, true);
    p.StrokeColor(outline, 1.2);
    for (int i = -1; i <= 1; ++i) {
      p.Circle(cx + i * cw * 0.6, browY - ch * 0.13, headR * 0.07);
      p.FillColor(i == 0 ? Color::Rgb8(40, 110, 200) : Color::Rgb8(200, 30, 50));
    }
  } else {
    // The jack's beret with a feather.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - headR * 1.15, browY + headR * 0.15);
    cairo_curve_to(cr, cx - headR * 1.2, browY - headR * 0.9, cx + headR * 1.3, browY - headR * 1.0, cx + headR * 1.2, browY + headR * 0.1);
    cairo_curve_to(cr, cx + headR * 0.4, browY - headR * 0.15, cx - headR * 0.4, browY - headR * 0.1, cx - headR * 1.15, browY + headR * 0.15);
    cairo_close_path(cr);
    p.FillColor(robeB, true);
    p.StrokeColor(outline, 1.5);
    cairo_new_path(cr);
    cairo_move_to(cr, cx + headR * 0.6, browY - headR * 0.45);
    cairo_curve_to(cr, cx + headR * 1.6, browY - headR * 1.4, cx + headR * 2.2, browY - headR * 1.0, cx + headR * 2.4, browY - headR * 1.6);
    p.StrokeColor(Color::Rgb8(250, 250, 245), 5);
    cairo_new_path(cr);
    // A lock of hair at the side of the face. The jack has no hair shape behind his head as the
    // queen and king do, so this stroke is where his hair colour shows.
    cairo_move_to(cr, cx - headR * 0.95, browY + headR * 0.12);
    cairo_curve_to(cr, cx - headR * 1.2, browY + headR * 0.8, cx - headR * 1.0, browY + headR * 1.2, cx - headR * 0.85, browY + headR * 1.3);
    p.StrokeColor(hair, 6);
  }

  // What the figure holds: the king a sword, the queen a flower, the jack a halberd.
  const double hx = x + w * 0.16;
  if (rank == 10) {
    cairo_new_path(cr);
    cairo_move_to(cr, hx, y + h * 0.95);
    cairo_line_to(cr, hx, y + h * 0.12);
    p.StrokeColor(Color::Rgb8(200, 204, 214), 6);
    cairo_new_path(cr);
    // The same line again, thin and dark over the wide grey one, which gives the blade its centre
    // line.
    cairo_move_to(cr, hx, y + h * 0.95);
    cairo_line_to(cr, hx, y + h * 0.12);
    p.StrokeColor(outline, 1);
    p.RoundedRect(hx - w * 0.07, y + h * 0.7, w * 0.14, h * 0.035, 2);
    p.FillColor(kGold, true);
    p.StrokeColor(outline, 1);
  } else if (rank == 8) {
    cairo_new_path(cr);
    cairo_move_to(cr, hx, y + h * 0.95);
    cairo_curve_to(cr, hx + w * 0.02, y + h * 0.6, hx - w * 0.02, y + h * 0.4, hx, y + h * 0.28);
    p.StrokeColor(Color::Rgb8(50, 120, 60), 3);
    for (int i = 0; i < 6; ++i) {
      double a = i * kPi / 3;
      p.Ellipse(hx + std::cos(a) * w * 0.04, y + h * 0.25 + std::sin(a) * w * 0.04, w * 0.035, w * 0.035);
      // The flower is where the suit's colour group shows in the figure: rose for red suits, near
      // white for the others.
      p.FillColor(red ? Color::Rgb8(220, 50, 80) : Color::Rgb8(250, 250, 250), true);
      p.StrokeColor(outline, 1);
    }
    p.Circle(hx, y + h * 0.25, w * 0.025);
    p.FillColor(kGold);
  } else {
    cairo_new_path(cr);
    cairo_move_to(cr, hx, y + h * 0.98);
    cairo_line_to(cr, hx, y + h * 0.18);
    p.StrokeColor(Color::Rgb8(120, 80, 40), 5);
    cairo_new_path(cr);
    cairo_move_to(cr, hx, y + h * 0.06);
    cairo_line_to(cr, hx + w * 0.05, y + h * 0.2);
    cairo_line_to(cr, hx, y + h * 0.26);
    cairo_line_to(cr, hx - w * 0.05, y + h * 0.2);
    cairo_close_path(cr);
    p.FillColor(Color::Rgb8(200, 204, 214), true);
    p.StrokeColor(outline, 1.2);
  }
  // The suit beside the head, as court cards show it.
  SuitShapes::Draw(cr, suit, x + w * 0.86, y + h * 0.2, w * 0.16);
}

// Builds the two-headed court picture: a cream panel, the same half figure twice, then the frame.
// The panel begins 70 in from the sides, leaving the outer strips to DrawCorners, and it is
// centred on the card.
void CardArt::DrawCourt(Painter& p, int rank, int suit) {
  cairo_t* cr = p.cr();
  const double fx = 70, fy = 34, fw = kW - 2 * fx, fh = kH - 2 * fy;
  Color ink = SuitShapes::Ink(suit);
  p.RoundedRect(fx, fy, fw, fh, 8);
  p.SetLinear(0, fy, 0, fy + fh,
              {{0, Color::Rgb8(252, 240, 206)}, {0.5, Color::Rgb8(246, 228, 182)}, {1, Color::Rgb8(252, 240, 206)}});
  p.Fill();
  cairo_save(cr);
  p.RoundedRect(fx, fy, fw, fh, 8);
  // Keeps the figures' overhanging parts, such as the king's trim starting 4 left of the box,
  // inside the panel's rounded corners.
  cairo_clip(cr);
  for (int half = 0; half < 2; ++half) {
    cairo_save(cr);
    if (half == 1) {
      // Read from the last call to the first: move the panel's centre to the origin, turn half a
      // circle, move back. A point (x, y) lands on (kW - x, kH - y), so DrawCourtHalf gets the
      // upper box both times and the second figure fills the lower half upside down.
      cairo_translate(cr, fx + fw / 2, fy + fh / 2);
      cairo_rotate(cr, kPi);
      cairo_translate(cr, -(fx + fw / 2), -(fy + fh / 2));
    }
    DrawCourtHalf(p, rank, suit, fx, fy, fw, fh / 2);
    cairo_restore(cr);
  }
  cairo_restore(cr);
  // The diagonal-free centre band and the frame.
  p.RoundedRect(fx, fy + fh / 2 - 3, fw, 6, 3);
  // The band lies over the seam where the two robes meet. It and the frame come after the clip is
  // lifted, otherwise the frame's outer half would be cut away.
  p.FillColor(kGold);
  p.RoundedRect(fx, fy, fw, fh, 8);
  p.StrokeColor(ink, 2.5);
  p.RoundedRect(fx + 5, fy + 5, fw - 10, fh - 10, 5);
  p.StrokeColor(kGold, 1.2);
}

// Steps run from paper to corners, each covering the one before. The rank is not checked against
// IsDeckCard: an unknown one gets blank paper with "?" in the corners, so callers wanting deck
// cards test first.
void CardArt::DrawFace(Painter& p, int rank, int suit) {
  p.Clear(Color::Clear());
  DrawBlank(p);
  if (rank == 8 || rank == 9 || rank == 10) DrawCourt(p, rank, suit);
  else if (rank == 11) DrawAce(p, suit);
  else DrawPips(p, PipCount(rank), suit);
  DrawCorners(p, rank, suit);
}

void CardArt::DrawBack(Painter& p) {
  cairo_t* cr = p.cr();
  p.Clear(Color::Clear());
  DrawBlank(p);
  const double ix = 18, iy = 18, iw = kW - 36, ih = kH - 36;
  const Color deep = Color::Rgb8(120, 14, 28);
  const Color rich = Color::Rgb8(176, 30, 46);
  p.RoundedRect(ix, iy, iw, ih, 12);
  p.SetRadial(kW / 2, kH / 2, 10, kH * 0.6, {{0, rich}, {1, deep}});
  p.Fill();
  cairo_save(cr);
  p.RoundedRect(ix, iy, iw, ih, 12);
  cairo_clip(cr);
  // Diagonal lattice.
  cairo_set_line_width(cr, 1.4);
  p.SetColor(Color{1, 0.85f, 0.55f, 0.28f});
  // Starting points run from -kH to kW + kH because both families of diagonals shift sideways by
  // kH on the way down: the line leaning right from -kH ends at the bottom left corner, the one
  // leaning left from kW + kH at the bottom right. All segments are gathered into one path and
  // stroked once, so the translucent crossings do not come out darker.
  for (double d = -kH; d < kW + kH; d += 18) {
    cairo_move_to(cr, d, 0);
    cairo_line_to(cr, d + kH, kH);
    cairo_move_to(cr, d, 0);
    cairo_line_to(cr, d - kH, kH);
  }
  cairo_stroke(cr);
  // Rows of dots 18 apart, every second one shifted by 9. The first row has (yy - iy) / 18 = 0.5,
  // cut to 0 and so unshifted; the next has 1.5, cut to 1 and shifted.
  for (double yy = iy + 9; yy < iy + ih; yy += 18)
    for (double xx = ix + ((int((yy - iy) / 18) % 2) ? 9 : 0); xx < ix + iw; xx += 18) {
      p.Circle(xx, yy, 1.6);
      p.FillColor(Color{1, 0.9f, 0.6f, 0.45f});
    }
  // Ends the clip before the borders, whose strokes straddle the edge of the red field.
  cairo_restore(cr);
  p.RoundedRect(ix, iy, iw, ih, 12);
  p.StrokeColor(Color::Rgb8(236, 200, 110), 3);
  p.RoundedRect(ix + 8, iy + 8, iw - 16, ih - 16, 8);
  p.StrokeColor(Color{1, 0.86f, 0.5f, 0.7f}, 1.2);
  // Central medallion with the four suits.
  const double cx = kW / 2, cy = kH / 2;
  p.SoftShadow([&](cairo_t* c) { cairo_arc(c, cx, cy, 72, 0, 2 * kPi); }, 8, 0, 3, Color{0, 0, 0, 0.45f});
  p.Circle(cx, cy, 72);
  p.SetRadial(cx - 20, cy - 24, 5, cx, cy, 76,
              {{0, Color::Rgb8(255, 246, 220)}, {0.8, Color::Rgb8(240, 222, 180)}, {1, Color::Rgb8(210, 180, 120)}});
  p.Fill(true);
  p.StrokeColor(Color::Rgb8(214, 168, 64), 4);
  p.Circle(cx, cy, 62);
  p.StrokeColor(Color::Rgb8(150, 108, 30), 1.2);
  // Suits in the order they are placed, clockwise from the top since y grows downwards: 3 at the
  // top, 2 right, 1 at the bottom, 0 left.
  const int order[4] = {3, 2, 1, 0};
  for (int i = 0; i < 4; ++i) {
    double a = -kPi / 2 + i * kPi / 2;
    SuitShapes::Draw(cr, order[i], cx + std::cos(a) * 32, cy + std::sin(a) * 32, 34);
  }
  p.Star(cx, cy, 12, 5, 4, -45);
  p.FillColor(Color::Rgb8(214, 168, 64));
}

}  // namespace truco
