/*
 * Paints a person's portrait into a square from a CharacterLook, either as an outlined
 * illustration or as an imitation photograph. Draw maps the square to unit coordinates, fixes the
 * head's position and size in a Pen, and hands that Pen to each layer, so the layers agree on
 * where the head is. Layers go from back to front and later ones rely on covering earlier ones:
 * background, back hair, body, head, features, facial hair, front hair, accessories. Photo mode
 * drops the outlines and adds shading, a closer crop and a final colour grade. The layers build
 * paths on one shared cairo context, so each starts a fresh path and pairs its saves with
 * restores.
 */
#include "game/art/CharacterArt.h"

#include <cmath>

#include "platform/engine/core/Random.h"

namespace truco {

using engine::Color;
using engine::Painter;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Scales the colour towards black and leaves alpha alone, so a translucent colour stays equally
// translucent. A factor of 1 changes nothing and 0 gives black.
Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
Color Tint(Color c, float f) { return {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a}; }

}  // namespace

// Drawing state: unit coordinates (0..1 over the square), the style, the look.
struct CharacterArt::Pen {
  Painter& p;
  // The same context that p draws on, so paths may be built with raw cairo calls and then filled
  // or stroked through the painter.
  cairo_t* cr;
  // Held by reference, so the look has to outlive the Pen; Draw keeps the Pen on its stack for a
  // single call.
  const CharacterLook& l;
  bool photo;
  double line;  // outline width in unit coordinates; 0 for photos
  // Head geometry.
  double hx = 0.5, hy = 0.45, rx = 0.2, ry = 0.25;

  // Finishes the current path either way. With no outline to stroke, the path still has to be
  // dropped, because the fill before it kept the path and it would otherwise join the next shape.
  void Outline() {
    if (line > 0) p.StrokeColor(Color::Rgb8(34, 26, 24), line, false);
    else cairo_new_path(cr);
  }
  void FillOutline(Color c) {
    p.FillColor(c, true);
    Outline();
  }
  // Fills the current path with a gradient from (x0, y0) to (x1, y1), lighter at the start and
  // darker at the end, then outlines it. Callers pass equal x values to get light from above.
  // Photos use more contrast: a channel of 0.5 runs from 0.59 to 0.35 there, but only from 0.55 to
  // 0.425 in an illustration.
  void FillShaded(Color c, double x0, double y0, double x1, double y1) {
    float lift = photo ? 0.18f : 0.1f;
    float drop = photo ? 0.7f : 0.85f;
    p.SetLinear(x0, y0, x1, y1, {{0, Tint(c, lift)}, {0.6, c}, {1, Shade(c, drop)}});
    p.Fill(true);
    Outline();
  }
};

void CharacterArt::Background(Pen& pen) {
  Painter& p = pen.p;
  p.RoundedRect(0, 0, 1, 1, 0);
  // The outer radius of 0.8 is larger than the distance from the centre to a corner, about 0.71,
  // so the gradient is still changing when it reaches the corners and shows no flat ring.
  p.SetRadial(0.5, 0.38, 0.05, 0.5, 0.5, 0.8, {{0, Tint(pen.l.background, 0.25f)}, {1, pen.l.backgroundDark}});
  p.Fill();
  if (pen.photo) {
    // Out-of-focus lights behind the person.
    engine::Random r(std::uint64_t(pen.l.background.r * 1000 + pen.l.shirt.g * 100000 + pen.l.hair.b * 10));
    // The seed is built from three colour channels of the look, so the pattern follows the look
    // instead of changing with every redraw. For example 0.5, 0.4 and 0.2 give 500 + 40000 + 2 =
    // 40502.
    for (int i = 0; i < 14; ++i) {
      // The three draws happen in this order for each light, so reordering them or adding another
      // one changes every existing backdrop. Centres stop at 0.7, which keeps most of the glow
      // above the shoulders.
      double x = r.Range(0.0f, 1.0f), y = r.Range(0.0f, 0.7f), rad = r.Range(0.03f, 0.11f);
      p.Circle(x, y, rad);
      p.SetRadial(x, y, 0, rad, {{0, Color{1, 1, 0.95f, 0.22f}}, {0.8f, Color{1, 1, 0.9f, 0.12f}}, {1, Color{1, 1, 1, 0}}});
      p.Fill();
    }
  } else {
    // Soft rays for the illustrated portraits.
    cairo_t* cr = pen.cr;
    // Twelve wedges start 30 degrees apart and are 15 degrees wide, so rays and gaps are equal.
    // They are one unit long, enough to pass the farthest corner from (0.5, 0.45), and the clip
    // set in Draw trims the excess.
    for (int i = 0; i < 12; ++i) {
      double a0 = i * kPi / 6, a1 = a0 + kPi / 12;
      cairo_new_path(cr);
      cairo_move_to(cr, 0.5, 0.45);
      cairo_line_to(cr, 0.5 + std::cos(a0), 0.45 + std::sin(a0));
      cairo_line_to(cr, 0.5 + std::cos(a1), 0.45 + std::sin(a1));
      cairo_close_path(cr);
      p.FillColor(Color{1, 1, 1, 0.07f});
    }
  }
}

// Paints the hair that lies behind the person, so it has to run before Body and Head, which cover
// its middle. Styles without a case have nothing showing behind the head and draw nothing.
void CharacterArt::HairBack(Pen& pen) {
  Painter& p = pen.p;
  cairo_t* cr = pen.cr;
  const auto& l = pen.l;
  double hx = pen.hx, hy = pen.hy, rx = pen.rx, ry = pen.ry;
  switch (l.hairStyle) {
    case HairStyle::Long:
    case HairStyle::Braids:
      cairo_new_path(cr);
      // The curtain of hair ends 1.55 ry below the head's centre, at about y = 0.81. That is lower
      // than the shoulder line at 0.76, so Body paints over its ends and the hair seems to fall
      // behind the back.
      cairo_move_to(cr, hx - rx * 1.15, hy - ry * 0.2);
      cairo_curve_to(cr, hx - rx * 1.35, hy + ry * 0.9, hx - rx * 1.3, hy + ry * 1.45, hx - rx * 0.9, hy + ry * 1.55);
      cairo_line_to(cr, hx + rx * 0.9, hy + ry * 1.55);
      cairo_curve_to(cr, hx + rx * 1.3, hy + ry * 1.45, hx + rx * 1.35, hy + ry * 0.9, hx + rx * 1.15, hy - ry * 0.2);
      cairo_close_path(cr);
      pen.FillShaded(l.hair, 0, hy - ry, 0, hy + ry * 1.6);
      break;
    case HairStyle::Afro:
      // The ring of circles gives a bumpy rim and the ellipse after it fills the middle. At the
      // sides the circles reach 1.12 + 0.42 = 1.54 rx against 1.4 for the ellipse, so the bumps
      // stay visible.
      for (int i = 0; i < 14; ++i) {
        double a = i * 2 * kPi / 14;
        p.Circle(hx + std::cos(a) * rx * 1.12, hy - ry * 0.25 + std::sin(a) * ry * 1.0, rx * 0.42);
        p.FillColor(l.hair);
      }
      p.Ellipse(hx, hy - ry * 0.25, rx * 1.4, ry * 1.25);
      pen.FillShaded(l.hair, 0, hy - ry * 1.5, 0, hy + ry);
      break;
    case HairStyle::Curly:
      for (int i = 0; i < 11; ++i) {
        // The angle runs from pi to 2 pi. Since y grows downwards, the sine is negative there and
        // the curls sit on the upper half of the head, with both end points included.
        double a = kPi + i * kPi / 10;
        p.Circle(hx + std::cos(a) * rx * 1.0, hy - ry * 0.2 + std::sin(a) * ry * 0.95, rx * 0.3);
        pen.FillOutline(l.hair);
      }
      break;
    case HairStyle::Ponytail:
      cairo_new_path(cr);
      cairo_move_to(cr, hx + rx * 0.7, hy - ry * 0.7);
      cairo_curve_to(cr, hx + rx * 1.7, hy - ry * 0.5, hx + rx * 1.5, hy + ry * 0.9, hx + rx * 1.2, hy + ry * 1.1);
      cairo_curve_to(cr, hx + rx * 1.1, hy + ry * 0.6, hx + rx * 1.1, hy, hx + rx * 0.7, hy - ry * 0.3);
      cairo_close_path(cr);
      pen.FillShaded(l.hair, 0, hy - ry, 0, hy + ry);
      break;
    case HairStyle::Bun:
      // Centred above the crown, so the lower part of the bun is later hidden by the head and the
      // front hair.
      p.Circle(hx, hy - ry * 1.1, rx * 0.45);
      pen.FillShaded(l.hair, 0, hy - ry * 1.5, 0, hy - ry * 0.7);
      break;
    case HairStyle::Bob:
      cairo_new_path(cr);
      cairo_move_to(cr, hx - rx * 1.2, hy - ry * 0.3);
      cairo_curve_to(cr, hx - rx * 1.3, hy + ry * 0.5, hx - rx * 1.2, hy + ry * 0.8, hx - rx * 0.9, hy + ry * 0.85);
      cairo_line_to(cr, hx + rx * 0.9, hy + ry * 0.85);
      cairo_curve_to(cr, hx + rx * 1.2, hy + ry * 0.8, hx + rx * 1.3, hy + ry * 0.5, hx + rx * 1.2, hy - ry * 0.3);
      cairo_close_path(cr);
      pen.FillShaded(l.hair, 0, hy - ry, 0, hy + ry);
      break;
    default: break;
  }
}

// Draws the neck, then the torso over it, then the details of the shirt. The shoulders are placed
// around x = 0.5 with a fixed height, while the neck follows the head's geometry.
void CharacterArt::Body(Pen& pen) {
  Painter& p = pen.p;
  cairo_t* cr = pen.cr;
  const auto& l = pen.l;
  // The shoulder line, and half the width of the neck. The neck runs on to top + 0.2 ry, about
  // 0.807, so the torso overlaps its lower end and no gap shows at the collar.
  const double top = 0.76, neckW = pen.rx * 0.5;
  // Neck, with the jaw's shadow across its top.
  auto neck = [&] { p.RoundedRect(pen.hx - neckW, pen.hy + pen.ry * 0.5, neckW * 2, top - pen.hy - pen.ry * 0.3, 0.03); };
  neck();
  pen.FillShaded(Shade(l.skin, 0.86f), 0, pen.hy, 0, top + 0.05);
  // Filling used up the neck's path, so it is built again as a clip that keeps the shadow off the
  // background. A cairo clip can only shrink, hence the save and restore around it.
  cairo_save(cr);
  neck();
  cairo_clip(cr);
  p.Ellipse(pen.hx, pen.hy + pen.ry * 0.95, pen.rx * 0.7, pen.ry * 0.22);
  p.FillColor(Color{0.25f, 0.12f, 0.05f, pen.photo ? 0.3f : 0.18f});
  cairo_restore(cr);
  // Torso.
  double shoulder = l.female ? 0.36 : 0.4;
  // Built three times: to fill, to clip the shirt's pattern and to outline. The lower edge lies at
  // 1.02, outside the unit square, so the outline along the bottom is cut away.
  auto torso = [&](cairo_t* c) {
    cairo_new_path(c);
    cairo_move_to(c, 0.5 - shoulder - 0.08, 1.02);
    cairo_curve_to(c, 0.5 - shoulder - 0.06, top + 0.06, 0.5 - shoulder + 0.06, top, 0.5 - 0.08, top - 0.01);
    cairo_line_to(c, 0.5 + 0.08, top - 0.01);
    cairo_curve_to(c, 0.5 + shoulder - 0.06, top, 0.5 + shoulder + 0.06, top + 0.06, 0.5 + shoulder + 0.08, 1.02);
    cairo_close_path(c);
  };
  torso(cr);
  pen.FillShaded(l.shirt, 0, top, 0, 1.0);
  cairo_save(cr);
  torso(cr);
  cairo_clip(cr);
  switch (l.shirtStyle) {
    case Shirt::Jersey:
      // Seven stripes, 0.05 wide and 0.11 apart, centred on x = 0.5. They are plain upright bars;
      // the torso clip gives them the shape of the shoulders.
      for (int i = -3; i <= 3; ++i) {
        p.RoundedRect(0.5 + i * 0.11 - 0.025, top - 0.05, 0.05, 0.4, 0);
        p.FillColor(l.shirtTrim.WithAlpha(0.85f));
      }
      break;
    case Shirt::Jacket:
      // A pale wedge stands for the shirt underneath, and the two strokes beside it are the
      // jacket's open edges.
      cairo_new_path(cr);
      cairo_move_to(cr, 0.5 - 0.1, top);
      cairo_line_to(cr, 0.5, 1.02);
      cairo_line_to(cr, 0.5 + 0.1, top);
      cairo_close_path(cr);
      p.FillColor(Color::Rgb8(245, 245, 240));
      cairo_new_path(cr);
      cairo_move_to(cr, 0.5 - 0.1, top);
      cairo_line_to(cr, 0.5 - 0.02, 1.02);
      cairo_move_to(cr, 0.5 + 0.1, top);
      cairo_line_to(cr, 0.5 + 0.02, 1.02);
      p.StrokeColor(Shade(l.shirt, 0.6f), 0.012);
      break;
    case Shirt::Hoodie:
      p.Ellipse(0.5, top + 0.01, 0.16, 0.06);
      p.FillColor(Shade(l.shirt, 0.75f));
      cairo_new_path(cr);
      cairo_move_to(cr, 0.46, top + 0.05);
      cairo_line_to(cr, 0.45, top + 0.16);
      cairo_move_to(cr, 0.54, top + 0.05);
      cairo_line_to(cr, 0.55, top + 0.16);
      p.StrokeColor(l.shirtTrim, 0.008);
      break;
    default: break;
  }
  cairo_restore(cr);
  // The pattern covered the inner half of the outline drawn with the torso's fill, so the outline
  // is stroked again on top, after the clip is gone.
  torso(cr);
  pen.Outline();
  // Collar or neckline.
  if (l.shirtStyle == Shirt::Collar) {
    // s is -1 for the left side and +1 for the right. Multiplying x offsets by it mirrors one
    // shape; the same idiom serves the ears, eyes, glasses and braids.
    for (int s = -1; s <= 1; s += 2) {
      cairo_new_path(cr);
      cairo_move_to(cr, 0.5, top + 0.06);
      cairo_line_to(cr, 0.5 + s * 0.1, top - 0.02);
      cairo_line_to(cr, 0.5 + s * 0.13, top + 0.06);
      cairo_close_path(cr);
      pen.FillOutline(Color::Rgb8(250, 250, 248));
    }
  } else if (l.shirtStyle != Shirt::Jacket) {
    // A jacket gets no neckline because its open front already takes that place.
    cairo_new_path(cr);
    cairo_move_to(cr, 0.5 - 0.085, top - 0.005);
    cairo_curve_to(cr, 0.5 - 0.05, top + 0.06, 0.5 + 0.05, top + 0.06, 0.5 + 0.085, top - 0.005);
    p.StrokeColor(l.shirtStyle == Shirt::Jersey ? l.shirtTrim : Shade(l.shirt, 0.7f), 0.02);
  }
  // Comes after the collar so that the chain lies on top of the clothes.
  if (l.chain) {
    cairo_new_path(cr);
    cairo_move_to(cr, 0.5 - 0.075, top - 0.005);
    cairo_curve_to(cr, 0.5 - 0.05, top + 0.09, 0.5 + 0.05, top + 0.09, 0.5 + 0.075, top - 0.005);
    p.StrokeColor(Color::Rgb8(236, 190, 60), 0.012);
  }
}

// Only leaves the path on the context; the caller decides what to do with it. Head fills it and
// PhotoModelling clips to it, which keeps the shading exactly within the painted face.
void CharacterArt::FacePath(Pen& pen) {
  // An egg whose chin squares off with `jaw`.
  cairo_t* cr = pen.cr;
  double hx = pen.hx, hy = pen.hy, rx = pen.rx, ry = pen.ry;
  // A larger jaw value shortens the chin and widens the curve beside it. At 0 the chin is a full
  // ry down with a width of 0.55 rx; at 1 these become 0.92 ry and 0.85 rx.
  double chin = ry * (1.0 - 0.08 * pen.l.jaw);
  double jawW = rx * (0.55 + 0.3 * pen.l.jaw);
  cairo_new_path(cr);
  cairo_move_to(cr, hx, hy - ry);
  cairo_curve_to(cr, hx + rx * 0.6, hy - ry, hx + rx, hy - ry * 0.55, hx + rx, hy - ry * 0.05);
  cairo_curve_to(cr, hx + rx, hy + ry * 0.45, hx + jawW, hy + chin * 0.85, hx, hy + chin);
  cairo_curve_to(cr, hx - jawW, hy + chin * 0.85, hx - rx, hy + ry * 0.45, hx - rx, hy - ry * 0.05);
  cairo_curve_to(cr, hx - rx, hy - ry * 0.55, hx - rx * 0.6, hy - ry, hx, hy - ry);
  cairo_close_path(cr);
}

// Runs after Head, whose flat skin it tints, and before Face, so that the eyes and mouth are not
// darkened along with the skin.
void CharacterArt::PhotoModelling(Pen& pen) {
  // Soft light and shade over the face, the way a lamp models a real one.
  Painter& p = pen.p;
  cairo_t* cr = pen.cr;
  const auto& l = pen.l;
  double hx = pen.hx, hy = pen.hy, rx = pen.rx, ry = pen.ry;
  const Color dark = Shade(l.skin, 0.55f);
  // Paints one soft spot. cairo_paint covers the whole clip, but the gradient has faded to zero
  // alpha at r1 and stays transparent beyond it, so only the spot changes.
  auto glow = [&](double x, double y, double r0, double r1, Color c, float alpha) {
    p.SetRadial(x, y, r0, x, y, r1, {{0, c.WithAlpha(alpha)}, {1, c.WithAlpha(0)}});
    cairo_paint(cr);
  };
  cairo_save(cr);
  FacePath(pen);
  cairo_clip(cr);
  // Darkens both sides and leaves the stretch from 28% to 70% of the width clear. The right side
  // is slightly darker, matching the highlight that Head puts at the upper left.
  p.SetLinear(hx - rx, 0, hx + rx, 0,
              {{0, dark.WithAlpha(0.45f)}, {0.28, dark.WithAlpha(0)}, {0.7, dark.WithAlpha(0)}, {1, dark.WithAlpha(0.55f)}});
  cairo_paint(cr);
  p.SetLinear(0, hy + ry * 0.4, 0, hy + ry, {{0, dark.WithAlpha(0)}, {1, dark.WithAlpha(0.35f)}});
  cairo_paint(cr);
  const Color light{1, 0.97f, 0.92f, 1};
  glow(hx - rx * 0.15, hy - ry * 0.55, 0, rx * 0.55, light, 0.22f);
  for (int s = -1; s <= 1; s += 2) {
    glow(hx + s * rx * 0.42, hy + ry * 0.0, rx * 0.05, rx * 0.32, dark, 0.28f);  // eye sockets
    glow(hx + s * rx * 0.5, hy + ry * 0.3, 0, rx * 0.28, light, 0.12f);          // cheekbones
  }
  glow(hx + rx * 0.03, hy + ry * 0.15, 0, rx * 0.12, light, 0.22f);  // nose bridge
  glow(hx - rx * 0.12, hy + ry * 0.22, 0, rx * 0.12, dark, 0.2f);    // side of the nose
  glow(hx, hy + ry * 0.44, 0, rx * 0.16, dark, 0.22f);               // under the nose
  glow(hx, hy + ry * 0.82, 0, rx * 0.2, light, 0.12f);               // chin
  cairo_restore(cr);
}

void CharacterArt::PhotoMouth(Pen& pen) {
  Painter& p = pen.p;
  cairo_t* cr = pen.cr;
  const auto& l = pen.l;
  double hx = pen.hx, hy = pen.hy, rx = pen.rx, ry = pen.ry;
  // For a male look the lips are mixed from the skin tone, 55% of the way to a dull red, so they
  // follow the complexion.
  const Color lip = l.female ? Color::Rgb8(190, 70, 84) : Lerp(l.skin, Color::Rgb8(170, 90, 86), 0.55f);
  double my = hy + ry * 0.58, mw = rx * 0.27;
  // Subtracted from y, so it raises the corners of the mouth. A smile or grin lifts both corners;
  // a smirk leaves this at zero and lifts only the right corner through the next value.
  double lift = l.mouth == Mouth::Smile || l.mouth == Mouth::Grin ? ry * 0.04 : 0;
  double smirk = l.mouth == Mouth::Smirk ? ry * 0.04 : 0;
  // Upper lip with its bow, then the fuller lower lip.
  cairo_new_path(cr);
  // The lower edge of this lip, the upper edge of the next one and the final dark line are the
  // same curve with the same control points. Change all three together, or a gap opens between the
  // lips.
  cairo_move_to(cr, hx - mw, my - lift);
  cairo_curve_to(cr, hx - mw * 0.6, my - ry * 0.06, hx - mw * 0.2, my - ry * 0.07, hx, my - ry * 0.04);
  cairo_curve_to(cr, hx + mw * 0.2, my - ry * 0.07, hx + mw * 0.6, my - ry * 0.06, hx + mw, my - lift - smirk);
  cairo_curve_to(cr, hx + mw * 0.5, my + ry * 0.01, hx - mw * 0.5, my + ry * 0.01, hx - mw, my - lift);
  cairo_close_path(cr);
  p.FillColor(Shade(lip, 0.82f));
  cairo_new_path(cr);
  cairo_move_to(cr, hx - mw, my - lift);
  cairo_curve_to(cr, hx - mw * 0.5, my + ry * 0.01, hx + mw * 0.5, my + ry * 0.01, hx + mw, my - lift - smirk);
  cairo_curve_to(cr, hx + mw * 0.6, my + ry * 0.1, hx - mw * 0.6, my + ry * 0.1, hx - mw, my - lift);
  cairo_close_path(cr);
  p.SetLinear(0, my, 0, my + ry * 0.1, {{0, lip}, {1, Shade(lip, 0.85f)}});
  p.Fill();
  if (l.mouth == Mouth::Grin) {
    p.Ellipse(hx, my + ry * 0.005, mw * 0.7, ry * 0.025);
    p.FillColor(Color::Rgb8(240, 236, 226));
  }
  p.Ellipse(hx + mw * 0.1, my + ry * 0.05, mw * 0.3, ry * 0.015);
  p.FillColor(Color{1, 1, 1, 0.25f});
  // The line between the lips.
  cairo_new_path(cr);
  cairo_move_to(cr, hx - mw, my - lift);
  cairo_curve_to(cr, hx - mw * 0.5, my + ry * 0.01, hx + mw * 0.5, my + ry * 0.01, hx + mw, my - lift - smirk);
  p.StrokeColor(Shade(lip, 0.45f).WithAlpha(0.8f), 0.006);
}

// The ears and earrings come first, so the face then covers the inner half of each ear and the
// join needs no exact fit.
void CharacterArt::Head(Pen& pen) {
  Painter& p = pen.p;
  const auto& l = pen.l;
  double hx = pen.hx, hy = pen.hy, rx = pen.rx, ry = pen.ry;
  // Ears.
  for (int s = -1; s <= 1; s += 2) {
    p.Ellipse(hx + s * rx * 0.98, hy + ry * 0.05, rx * 0.16, ry * 0.17);
    pen.FillOutline(Shade(l.skin, 0.92f));
    if (l.earrings) {
      p.Circle(hx + s * rx * 0.98, hy + ry * 0.27, rx * 0.07);
      p.FillColor(Color::Rgb8(240, 200, 70), true);
      pen.Outline();
    }
  }
  FacePath(pen);
  double light = pen.photo ? 0.22 : 0.12;
  // The highlight sits up and to the left of the centre. The outer radius is 1.25 rx, or 0.2375 at
  // a faceWidth of 1, just over the head's half height of 0.235, so the darkest tone falls at the
  // rim.
  p.SetRadial(hx - rx * 0.35, hy - ry * 0.35, rx * 0.05, hx, hy, rx * 1.25,
              {{0, Tint(l.skin, float(light))}, {0.7, l.skin}, {1, Shade(l.skin, pen.photo ? 0.72f : 0.86f)}});
  p.Fill(true);
  pen.Outline();
}

void CharacterArt::Face(Pen& pen) {
  Painter& p = pen.p;
  cairo_t* cr = pen.cr;
  const auto& l = pen.l;
  double hx = pen.hx, hy = pen.hy, rx = pen.rx, ry = pen.ry;
  const Color ink = Color::Rgb8(40, 28, 24);
  // Accessories repeats these two offsets, 0.02 ry and 0.42 rx, to place the lenses. Moving the
  // eyes here means moving the glasses there.
  double eyeY = hy + ry * 0.02, eyeDX = rx * 0.42;
  // Dark lenses hide the eyes, so those are skipped. The brows are still drawn because they sit
  // higher up.
  bool covered = l.accessory == Accessory::Sunglasses;
  for (int s = -1; s <= 1; s += 2) {
    double ex = hx + s * eyeDX;
    if (!covered) {
      // Photos get smaller, less cartoonish eyes.
      double k = pen.photo ? 0.8 : 1.0;
      p.Ellipse(ex, eyeY, rx * 0.17 * k, ry * (l.female ? 0.1 : 0.085) * k);
      p.FillColor(pen.photo ? Color::Rgb8(236, 232, 226) : Color::Rgb8(252, 252, 250), true);
      if (pen.line > 0) p.StrokeColor(ink, pen.line * 0.6);
      else p.StrokeColor(Shade(l.skin, 0.55f), 0.006);
      // The iris and the glint are shifted without s, so both eyes look the same way and catch the
      // light on the same side instead of mirroring each other.
      p.Circle(ex + rx * 0.02, eyeY, rx * 0.085 * k);
      p.FillColor(l.eyes);
      p.Circle(ex + rx * 0.02, eyeY, rx * 0.045 * k);
      p.FillColor(Color::Rgb8(16, 12, 10));
      p.Circle(ex - rx * 0.02, eyeY - ry * 0.03, rx * 0.025);
      p.FillColor(Color{1, 1, 1, 0.9f});
      if (pen.photo) {
        // Upper lid with lashes, and the crease above it.
        double ew = rx * 0.17 * k, eh = ry * (l.female ? 0.1 : 0.085) * k;
        cairo_new_path(cr);
        cairo_move_to(cr, ex - ew, eyeY + eh * 0.1);
        cairo_curve_to(cr, ex - ew * 0.5, eyeY - eh * 1.25, ex + ew * 0.5, eyeY - eh * 1.25, ex + ew, eyeY + eh * 0.1);
        p.StrokeColor(Color::Rgb8(30, 20, 16).WithAlpha(0.85f), l.female ? 0.011 : 0.008);
        cairo_new_path(cr);
        cairo_move_to(cr, ex - ew * 0.9, eyeY - eh * 0.9);
        cairo_curve_to(cr, ex - ew * 0.4, eyeY - eh * 1.9, ex + ew * 0.4, eyeY - eh * 1.9, ex + ew * 0.95, eyeY - eh * 0.8);
        p.StrokeColor(Shade(l.skin, 0.6f).WithAlpha(0.5f), 0.005);
      }
      if (l.female) {
        cairo_new_path(cr);
        cairo_move_to(cr, ex - s * rx * 0.16, eyeY - ry * 0.03);
        cairo_line_to(cr, ex - s * rx * 0.22, eyeY - ry * 0.09);
        p.StrokeColor(ink, pen.photo ? 0.006 : 0.009);
      }
    }
    // Brows: the inner end drops for a stern look, rises for a worried one.
    double by = eyeY - ry * 0.2;
    double outerX = ex + s * rx * 0.2, innerX = ex - s * rx * 0.18;
    cairo_new_path(cr);
    // A positive tilt moves the two ends in opposite directions. With a tilt of 1 and ry = 0.235
    // the outer end rises by about 0.005 and the inner end drops by about 0.012.
    cairo_move_to(cr, outerX, by - l.browTilt * ry * 0.02);
    cairo_curve_to(cr, ex + s * rx * 0.08, by - ry * 0.07, ex - s * rx * 0.06, by - ry * 0.07, innerX,
                   by + l.browTilt * ry * 0.05);
    if (pen.photo) {
      // Hairs, not a painted line: a few thin offset strokes.
      for (int k = -1; k <= 1; ++k) {
        // Discards the single curve built above, which serves only the illustration. The three
        // strokes are translucent, so where they overlap they add up to about 83% cover and the
        // edges stay thin.
        cairo_new_path(cr);
        cairo_move_to(cr, outerX, by - l.browTilt * ry * 0.02 + k * ry * 0.01);
        cairo_curve_to(cr, ex + s * rx * 0.08, by - ry * 0.07 + k * ry * 0.012, ex - s * rx * 0.06,
                       by - ry * 0.07 + k * ry * 0.012, innerX, by + l.browTilt * ry * 0.05 + k * ry * 0.012);
        p.StrokeColor(Shade(l.hair, 0.75f).WithAlpha(0.45f), l.female ? 0.006 : 0.009);
      }
    } else {
      p.StrokeColor(Shade(l.hair, 0.8f), l.female ? 0.011 : 0.017);
    }
  }
  if (pen.photo) {
    // Nostrils and the tip of the nose, shaded rather than drawn.
    double ny = hy + ry * 0.34;
    for (int s = -1; s <= 1; s += 2) {
      p.Ellipse(hx + s * rx * 0.07, ny, rx * 0.04, ry * 0.02);
      p.FillColor(Shade(l.skin, 0.4f).WithAlpha(0.6f));
    }
    p.Ellipse(hx, ny - ry * 0.04, rx * 0.07, ry * 0.045);
    p.FillColor(Color{1, 1, 1, 0.12f});
    PhotoMouth(pen);
    // A photo is finished here. The drawn nose, the cheeks, the freckles and the mouth shapes
    // below belong to illustrations.
    return;
  }
  // Nose.
  cairo_new_path(cr);
  double ny = hy + ry * 0.32;
  // 0 gives a shallow curve under the nose, 1 a profile line down one side, and any other value a
  // filled oval.
  if (l.nose == 0) {
    cairo_move_to(cr, hx - rx * 0.08, ny);
    cairo_curve_to(cr, hx - rx * 0.02, ny + ry * 0.05, hx + rx * 0.04, ny + ry * 0.05, hx + rx * 0.09, ny);
  } else if (l.nose == 1) {
    cairo_move_to(cr, hx + rx * 0.02, hy + ry * 0.08);
    cairo_curve_to(cr, hx + rx * 0.1, ny, hx + rx * 0.05, ny + ry * 0.05, hx - rx * 0.05, ny + ry * 0.02);
  } else {
    p.Ellipse(hx, ny, rx * 0.11, ry * 0.055);
    p.FillColor(Shade(l.skin, 0.84f));
    // The oval is already filled, so the path is cleared and the shared stroke below has nothing
    // to draw.
    cairo_new_path(cr);
  }
  p.StrokeColor(Shade(l.skin, 0.62f), 0.01);
  // Cheeks and freckles.
  for (int s = -1; s <= 1; s += 2) {
    p.Ellipse(hx + s * rx * 0.55, hy + ry * 0.35, rx * 0.16, ry * 0.08);
    p.FillColor(Color{0.95f, 0.4f, 0.4f, (l.female ? 0.28f : 0.14f) * (pen.photo ? 0.4f : 1.0f)});
    if (l.freckles)
      for (int k = 0; k < 3; ++k) {
        // Three dots on each cheek, 0.08 rx apart, with the middle one 0.03 ry lower so that they
        // do not form a straight row.
        p.Circle(hx + s * rx * (0.45 + 0.08 * k), hy + ry * (0.26 + 0.03 * (k % 2)), rx * 0.018);
        p.FillColor(Shade(l.skin, 0.6f));
      }
  }
  // Mouth.
  double my = hy + ry * 0.58, mw = rx * 0.3;
  cairo_new_path(cr);
  switch (l.mouth) {
    case Mouth::Grin:
      cairo_move_to(cr, hx - mw, my - ry * 0.03);
      cairo_curve_to(cr, hx - mw * 0.5, my + ry * 0.18, hx + mw * 0.5, my + ry * 0.18, hx + mw, my - ry * 0.03);
      cairo_close_path(cr);
      p.FillColor(Color::Rgb8(120, 30, 40), true);
      cairo_save(cr);
      // Limits the teeth to the open mouth, so a simple rectangle gets the curved corners of the
      // lips.
      cairo_clip_preserve(cr);
      p.RoundedRect(hx - mw, my - ry * 0.05, mw * 2, ry * 0.06, 0.005);
      p.FillColor(Color::Rgb8(255, 255, 255));
      cairo_restore(cr);
      // The teeth replaced the path, and cairo_restore brings back the clip but not the path, so
      // the mouth is traced again for its outline.
      cairo_new_path(cr);
      cairo_move_to(cr, hx - mw, my - ry * 0.03);
      cairo_curve_to(cr, hx - mw * 0.5, my + ry * 0.18, hx + mw * 0.5, my + ry * 0.18, hx + mw, my - ry * 0.03);
      cairo_close_path(cr);
      if (pen.line > 0) p.StrokeColor(ink, pen.line * 0.7);
      break;
    case Mouth::Neutral:
      cairo_move_to(cr, hx - mw * 0.7, my);
      cairo_line_to(cr, hx + mw * 0.7, my);
      p.StrokeColor(Color::Rgb8(150, 60, 60), 0.012);
      break;
    case Mouth::Smirk:
      cairo_move_to(cr, hx - mw * 0.7, my);
      cairo_curve_to(cr, hx, my + ry * 0.04, hx + mw * 0.5, my, hx + mw * 0.85, my - ry * 0.07);
      p.StrokeColor(Color::Rgb8(150, 60, 60), 0.013);
      break;
    default:
      cairo_move_to(cr, hx - mw * 0.85, my - ry * 0.03);
      cairo_curve_to(cr, hx - mw * 0.4, my + ry * 0.09, hx + mw * 0.4, my + ry * 0.09, hx + mw * 0.85, my - ry * 0.03);
      p.StrokeColor(Color::Rgb8(160, 60, 64), 0.014);
      break;
  }
  if (l.female && l.mouth != Mouth::Grin) {
    p.Ellipse(hx, my + ry * 0.04, mw * 0.45, ry * 0.035);
    p.FillColor(Color{0.8f, 0.2f, 0.3f, 0.55f});
  }
}

// Runs after Face because the hair has to cover skin and, for a beard, the mouth as well. It takes
// its colour from the head's hair.
void CharacterArt::FacialHairShape(Pen& pen) {
  Painter& p = pen.p;
  cairo_t* cr = pen.cr;
  const auto& l = pen.l;
  double hx = pen.hx, hy = pen.hy, rx = pen.rx, ry = pen.ry;
  Color c = l.hair;
  switch (l.facialHair) {
    // At 22% alpha the skin shows through, which makes a shadow on the jaw instead of a solid
    // beard.
    case FacialHair::Stubble:
      cairo_new_path(cr);
      cairo_move_to(cr, hx - rx * 0.95, hy + ry * 0.15);
      cairo_curve_to(cr, hx - rx * 0.8, hy + ry * 0.95, hx + rx * 0.8, hy + ry * 0.95, hx + rx * 0.95, hy + ry * 0.15);
      cairo_curve_to(cr, hx + rx * 0.5, hy + ry * 0.5, hx - rx * 0.5, hy + ry * 0.5, hx - rx * 0.95, hy + ry * 0.15);
      cairo_close_path(cr);
      p.FillColor(c.WithAlpha(0.22f));
      break;
    case FacialHair::Beard:
      cairo_new_path(cr);
      cairo_move_to(cr, hx - rx * 0.98, hy + ry * 0.05);
      cairo_curve_to(cr, hx - rx * 0.9, hy + ry * 1.05, hx - rx * 0.3, hy + ry * 1.18, hx, hy + ry * 1.18);
      cairo_curve_to(cr, hx + rx * 0.3, hy + ry * 1.18, hx + rx * 0.9, hy + ry * 1.05, hx + rx * 0.98, hy + ry * 0.05);
      cairo_curve_to(cr, hx + rx * 0.7, hy + ry * 0.45, hx + rx * 0.4, hy + ry * 0.48, hx, hy + ry * 0.45);
      cairo_curve_to(cr, hx - rx * 0.4, hy + ry * 0.48, hx - rx * 0.7, hy + ry * 0.45, hx - rx * 0.98, hy + ry * 0.05);
      cairo_close_path(cr);
      pen.FillShaded(c, 0, hy, 0, hy + ry * 1.2);
      // Keep the mouth visible.
      p.Ellipse(hx, hy + ry * 0.6, rx * 0.24, ry * 0.07);
      p.FillColor(Color::Rgb8(150, 60, 64));
      [[fallthrough]];
    case FacialHair::Moustache:
      cairo_new_path(cr);
      cairo_move_to(cr, hx - rx * 0.35, hy + ry * 0.52);
      cairo_curve_to(cr, hx - rx * 0.25, hy + ry * 0.4, hx - rx * 0.05, hy + ry * 0.42, hx, hy + ry * 0.46);
      cairo_curve_to(cr, hx + rx * 0.05, hy + ry * 0.42, hx + rx * 0.25, hy + ry * 0.4, hx + rx * 0.35, hy + ry * 0.52);
      cairo_curve_to(cr, hx + rx * 0.2, hy + ry * 0.5, hx - rx * 0.2, hy + ry * 0.5, hx - rx * 0.35, hy + ry * 0.52);
      cairo_close_path(cr);
      pen.FillOutline(Shade(c, 0.9f));
      break;
    case FacialHair::Goatee:
      cairo_new_path(cr);
      cairo_move_to(cr, hx - rx * 0.2, hy + ry * 0.72);
      cairo_curve_to(cr, hx - rx * 0.2, hy + ry * 0.95, hx + rx * 0.2, hy + ry * 0.95, hx + rx * 0.2, hy + ry * 0.72);
      cairo_close_path(cr);
      pen.FillOutline(c);
      break;
    default: break;
  }
}

// Runs after Head and Face, so the fringe overlaps the forehead. A bald head gets only a shine and
// returns before any hair is built.
void CharacterArt::HairFront(Pen& pen) {
  Painter& p = pen.p;
  cairo_t* cr = pen.cr;
  const auto& l = pen.l;
  double hx = pen.hx, hy = pen.hy, rx = pen.rx, ry = pen.ry;
  if (l.hairStyle == HairStyle::Bald) {
    p.Ellipse(hx - rx * 0.3, hy - ry * 0.75, rx * 0.25, ry * 0.1);
    p.FillColor(Color{1, 1, 1, 0.25f});
    return;
  }
  // A cap of hair over the top of the head, its fringe shaped by style.
  cairo_new_path(cr);
  double top = hy - ry * (l.hairStyle == HairStyle::Buzz ? 1.02 : 1.1);
  // Traces from the left temple over the crown to the right temple. Each case below then adds the
  // fringe that leads back to this starting point, and the closing and filling after the switch
  // are shared.
  cairo_move_to(cr, hx - rx * 1.04, hy - ry * 0.05);
  cairo_curve_to(cr, hx - rx * 1.1, hy - ry * 0.8, hx - rx * 0.6, top, hx, top);
  cairo_curve_to(cr, hx + rx * 0.6, top, hx + rx * 1.1, hy - ry * 0.8, hx + rx * 1.04, hy - ry * 0.05);
  switch (l.hairStyle) {
    case HairStyle::SidePart:
      cairo_curve_to(cr, hx + rx * 0.9, hy - ry * 0.5, hx + rx * 0.4, hy - ry * 0.62, hx - rx * 0.2, hy - ry * 0.58);
      cairo_curve_to(cr, hx - rx * 0.6, hy - ry * 0.5, hx - rx * 0.9, hy - ry * 0.35, hx - rx * 1.04, hy - ry * 0.05);
      break;
    case HairStyle::Long:
    case HairStyle::Bob:
    case HairStyle::Braids:
    case HairStyle::Ponytail:
    case HairStyle::Bun:
      cairo_curve_to(cr, hx + rx * 0.8, hy - ry * 0.55, hx + rx * 0.2, hy - ry * 0.75, hx - rx * 0.1, hy - ry * 0.6);
      cairo_curve_to(cr, hx - rx * 0.5, hy - ry * 0.6, hx - rx * 0.9, hy - ry * 0.4, hx - rx * 1.04, hy - ry * 0.05);
      break;
    // Fills the cap faintly, as shaved sides, then starts a new path for the crest. The crest is
    // left open because the code after the switch closes and fills it.
    case HairStyle::Mohawk:
      cairo_close_path(cr);
      p.FillColor(Shade(l.hair, 0.85f).WithAlpha(0.35f));
      cairo_new_path(cr);
      cairo_move_to(cr, hx - rx * 0.22, hy - ry * 0.7);
      cairo_curve_to(cr, hx - rx * 0.3, hy - ry * 1.4, hx + rx * 0.3, hy - ry * 1.5, hx + rx * 0.22, hy - ry * 0.7);
      break;
    // The afro has no case of its own here, so its front gets this fringe too, in addition to the
    // mass HairBack put behind the head.
    default:  // Short, Buzz, Curly: a straight fringe
      cairo_curve_to(cr, hx + rx * 0.8, hy - ry * 0.62, hx + rx * 0.3, hy - ry * 0.7, hx, hy - ry * 0.68);
      cairo_curve_to(cr, hx - rx * 0.3, hy - ry * 0.7, hx - rx * 0.8, hy - ry * 0.62, hx - rx * 1.04, hy - ry * 0.05);
      break;
  }
  cairo_close_path(cr);
  // Cropped hair lets a little skin through. FillShaded keeps alpha in its tints, so the whole
  // gradient stays translucent.
  Color c = l.hairStyle == HairStyle::Buzz ? l.hair.WithAlpha(0.85f) : l.hair;
  pen.FillShaded(c, 0, top, 0, hy);
  if (pen.photo || l.hairStyle == HairStyle::Long || l.hairStyle == HairStyle::SidePart) {
    // A few strands catching the light.
    for (int i = 0; i < 5; ++i) {
      cairo_new_path(cr);
      double sx = hx - rx * 0.6 + i * rx * 0.3;
      cairo_move_to(cr, sx, top + ry * 0.08);
      cairo_curve_to(cr, sx + rx * 0.1, top + ry * 0.2, sx + rx * 0.05, top + ry * 0.35, sx - rx * 0.05, top + ry * 0.42);
      p.StrokeColor(Tint(l.hair, 0.35f).WithAlpha(0.45f), 0.006);
    }
  }
  if (l.hairStyle == HairStyle::Braids) {
    for (int s = -1; s <= 1; s += 2)
      for (int k = 0; k < 5; ++k) {
        // Five links on each side, 0.26 ry apart and 0.24 ry tall, so they almost touch. Being
        // drawn here and not in HairBack puts them in front of the shoulders.
        p.Ellipse(hx + s * rx * 1.08, hy + ry * (0.2 + 0.26 * k), rx * 0.13, ry * 0.12);
        pen.FillOutline(Shade(l.hair, k % 2 ? 0.9f : 1.0f));
      }
  }
}

// The last layer on the figure, so hats and bands cover the hair below them. A look with no
// matching accessory draws nothing.
void CharacterArt::Accessories(Pen& pen) {
  Painter& p = pen.p;
  cairo_t* cr = pen.cr;
  const auto& l = pen.l;
  double hx = pen.hx, hy = pen.hy, rx = pen.rx, ry = pen.ry;
  double eyeY = hy + ry * 0.02;
  switch (l.accessory) {
    case Accessory::Glasses:
    case Accessory::Sunglasses: {
      bool dark = l.accessory == Accessory::Sunglasses;
      for (int s = -1; s <= 1; s += 2) {
        // Each lens is centred on an eye and spans 0.15 to 0.69 rx from the middle of the face.
        // The bridge below runs from -0.15 to 0.15 rx, so it meets the inner edges of both.
        p.RoundedRect(hx + s * rx * 0.42 - rx * 0.27, eyeY - ry * 0.15, rx * 0.54, ry * 0.3, rx * 0.1);
        if (dark) {
          p.SetLinear(0, eyeY - ry * 0.15, 0, eyeY + ry * 0.15, {{0, Color::Rgb8(70, 70, 80)}, {1, Color::Rgb8(10, 10, 14)}});
          p.Fill(true);
        } else {
          p.FillColor(Color{0.85f, 0.92f, 1, 0.25f}, true);
        }
        // Sunglasses have a fixed dark frame; only clear glasses take the accessory colour,
        // darkened.
        p.StrokeColor(dark ? Color::Rgb8(20, 20, 20) : l.accessoryColor * Color{0.6f, 0.6f, 0.6f, 1}, 0.014);
      }
      cairo_new_path(cr);
      cairo_move_to(cr, hx - rx * 0.15, eyeY - ry * 0.05);
      cairo_curve_to(cr, hx - rx * 0.05, eyeY - ry * 0.1, hx + rx * 0.05, eyeY - ry * 0.1, hx + rx * 0.15, eyeY - ry * 0.05);
      p.StrokeColor(Color::Rgb8(30, 30, 30), 0.012);
      break;
    }
    case Accessory::Cap: {
      double capY = hy - ry * 0.55;
      cairo_new_path(cr);
      cairo_move_to(cr, hx - rx * 1.08, capY + ry * 0.12);
      cairo_curve_to(cr, hx - rx * 1.1, hy - ry * 1.35, hx + rx * 1.1, hy - ry * 1.35, hx + rx * 1.08, capY + ry * 0.12);
      cairo_close_path(cr);
      pen.FillShaded(l.accessoryColor, 0, hy - ry * 1.3, 0, capY);
      cairo_new_path(cr);
      // The peak reaches 1.5 rx on the right but only 1.05 rx on the left, so the cap looks turned
      // to one side. It is drawn after the crown to cover its lower edge.
      cairo_move_to(cr, hx - rx * 1.05, capY + ry * 0.1);
      cairo_curve_to(cr, hx - rx * 0.4, capY + ry * 0.35, hx + rx * 1.2, capY + ry * 0.3, hx + rx * 1.5, capY + ry * 0.2);
      cairo_curve_to(cr, hx + rx * 1.2, capY - ry * 0.02, hx + rx * 0.4, capY - ry * 0.02, hx - rx * 1.05, capY + ry * 0.1);
      cairo_close_path(cr);
      pen.FillOutline(Shade(l.accessoryColor, 0.75f));
      p.Circle(hx, hy - ry * 1.08, rx * 0.07);
      pen.FillOutline(Shade(l.accessoryColor, 0.8f));
      break;
    }
    case Accessory::StrawHat: {
      // The straw hat of the countryside table.
      const Color straw = Color::Rgb8(226, 190, 110);
      double brimY = hy - ry * 0.6;
      // The brim is a whole ellipse and goes first; the crown then hides its back middle, and the
      // band covers the seam between them.
      p.Ellipse(hx, brimY, rx * 1.75, ry * 0.26);
      pen.FillShaded(straw, 0, brimY - ry * 0.2, 0, brimY + ry * 0.3);
      cairo_new_path(cr);
      cairo_move_to(cr, hx - rx * 0.85, brimY);
      cairo_curve_to(cr, hx - rx * 0.9, hy - ry * 1.45, hx + rx * 0.9, hy - ry * 1.45, hx + rx * 0.85, brimY);
      cairo_close_path(cr);
      pen.FillShaded(straw, 0, hy - ry * 1.4, 0, brimY);
      p.RoundedRect(hx - rx * 0.86, brimY - ry * 0.2, rx * 1.72, ry * 0.14, 0.01);
      pen.FillOutline(l.accessoryColor);
      for (int i = 0; i < 7; ++i) {
        cairo_new_path(cr);
        cairo_move_to(cr, hx - rx * 1.5 + i * rx * 0.5, brimY + ry * 0.02);
        cairo_line_to(cr, hx - rx * 1.3 + i * rx * 0.5, brimY + ry * 0.15);
        p.StrokeColor(Shade(straw, 0.7f).WithAlpha(0.6f), 0.005);
      }
      break;
    }
    case Accessory::Headband:
      p.RoundedRect(hx - rx * 1.02, hy - ry * 0.72, rx * 2.04, ry * 0.16, 0.02);
      pen.FillOutline(l.accessoryColor);
      break;
    case Accessory::Bandana: {
      cairo_new_path(cr);
      cairo_move_to(cr, hx - rx * 1.05, hy - ry * 0.45);
      cairo_curve_to(cr, hx - rx * 1.1, hy - ry * 1.3, hx + rx * 1.1, hy - ry * 1.3, hx + rx * 1.05, hy - ry * 0.45);
      cairo_curve_to(cr, hx + rx * 0.5, hy - ry * 0.6, hx - rx * 0.5, hy - ry * 0.6, hx - rx * 1.05, hy - ry * 0.45);
      cairo_close_path(cr);
      pen.FillShaded(l.accessoryColor, 0, hy - ry * 1.2, 0, hy - ry * 0.4);
      for (int i = 0; i < 6; ++i) {
        // The dots alternate between 0.75 and 0.9 ry above the centre, spread evenly from -0.7 to
        // 0.7 rx.
        p.Circle(hx - rx * 0.7 + i * rx * 0.28, hy - ry * (0.75 + 0.15 * (i % 2)), rx * 0.04);
        p.FillColor(Color{1, 1, 1, 0.8f});
      }
      break;
    }
    default: break;
  }
}

// Draws inside the square with its corner at (x, y) and leaves the context's transform and clip as
// they were. Line widths are in unit coordinates, so they grow with the portrait: 0.011 at a size
// of 400 is 4.4 of the caller's units.
void CharacterArt::Draw(Painter& p, const CharacterLook& look, double x, double y, double size,
                        CharacterStyle style) {
  cairo_t* cr = p.cr();
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // The size must not be zero: cairo rejects a scale that cannot be inverted and puts the context
  // in an error state that stops later drawing too.
  cairo_scale(cr, size, size);
  cairo_rectangle(cr, 0, 0, 1, 1);
  cairo_clip(cr);
  Pen pen{p, cr, look, style == CharacterStyle::Photo, style == CharacterStyle::Photo ? 0.0 : 0.011};
  // Only the width of the head varies with the look. Height and position are fixed, so hair, hats
  // and collars fit each face.
  pen.rx = 0.19 * look.faceWidth;
  pen.ry = 0.235;
  pen.hy = 0.45;
  // Drawn before the photo crop, so the backdrop keeps its scale while the person is enlarged.
  Background(pen);
  cairo_save(cr);
  if (pen.photo) {
    // A closer crop, as a profile photo is framed.
    cairo_translate(cr, 0.5, 0.6);
    // Together with the two translations this enlarges around (0.5, 0.6), which stays in place.
    // The head's centre moves from 0.45 to 0.6 - 0.15 * 1.18 = 0.423.
    cairo_scale(cr, 1.18, 1.18);
    cairo_translate(cr, -0.5, -0.6);
  }
  HairBack(pen);
  Body(pen);
  Head(pen);
  if (pen.photo) PhotoModelling(pen);
  Face(pen);
  FacialHairShape(pen);
  HairFront(pen);
  Accessories(pen);
  // Ends the crop before the final grade, so the falloff is centred on the square and not on the
  // enlarged figure.
  cairo_restore(cr);
  if (pen.photo) {
    // Lens falloff and a warm grade make it read as a photograph.
    p.SetRadial(0.5, 0.45, 0.3, 0.5, 0.5, 0.85, {{0, Color{0, 0, 0, 0}}, {1, Color{0, 0, 0, 0.35f}}});
    // cairo_paint ignores paths and fills the whole clip, which is again the unit square, so the
    // grade covers the person and the backdrop alike.
    cairo_paint(cr);
    p.SetColor(Color{1, 0.85f, 0.6f, 0.06f});
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

}  // namespace truco
