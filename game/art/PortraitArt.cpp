/*
 * Composes a partner's picture: a metal frame coloured by rarity, the person drawn by CharacterArt
 * inside it, then rim lines and gems on top. The look depends only on the id and on whether gender
 * is 2, so the same pair gives the same person at every rarity. The canvas is cleared first.
 */
#include "game/art/PortraitArt.h"

#include <cmath>

#include "game/art/CharacterArt.h"

namespace truco {

using engine::Color;

engine::Color PortraitArt::RarityColor(int rarity) {
  switch (rarity) {
    case 1: return Color::Rgb8(170, 188, 206);
    case 2: return Color::Rgb8(156, 84, 220);
    case 3: return Color::Rgb8(246, 190, 50);
    default: return Color::Rgb8(184, 116, 64);
  }
}

void PortraitArt::DrawPartner(engine::Painter& p, int id, int rarity, int gender) {
  // Must come before the gem loop, which would otherwise draw eight gems for rarity 7 and none for
  // -1.
  if (rarity < 0 || rarity > 3) rarity = 0;
  const double s = kSize;
  const double border = 14;
  const Color metal = RarityColor(rarity);
  auto lighter = [](Color c, float f) { return Color{c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, 1}; };
  auto darker = [](Color c, float f) { return Color{c.r * f, c.g * f, c.b * f, 1}; };
  p.Clear(Color::Clear());
  if (rarity == 3) {
    // A legendary partner glows.
    p.SoftShadow([&](cairo_t* c) { cairo_rectangle(c, 6, 6, s - 12, s - 12); }, 10, 0, 0, Color{1, 0.85f, 0.3f, 0.9f});
  } else {
    p.SoftShadow([&](cairo_t* c) { cairo_rectangle(c, 6, 8, s - 12, s - 12); }, 6, 0, 2, Color{0, 0, 0, 0.5f});
  }
  p.RoundedRect(4, 4, s - 8, s - 8, 26);
  p.SetLinear(0, 0, s, s, {{0, lighter(metal, 0.45f)}, {0.45, metal}, {0.55, darker(metal, 0.75f)}, {1, lighter(metal, 0.2f)}});
  p.Fill();
  p.RoundedRect(4, 4, s - 8, s - 8, 26);
  p.StrokeColor(darker(metal, 0.5f), 2);

  cairo_t* cr = p.cr();
  cairo_save(cr);
  const double inner = s - 2 * border;
  // CharacterArt fills a whole square, so this clip rounds its corners. It is lifted before the
  // rim lines and gems, which lie partly or wholly outside it.
  p.RoundedRect(border, border, inner, inner, 16);
  cairo_clip(cr);
  // A negative id wraps to a large unsigned number, still the same one each time.
  CharacterArt::Draw(p, CharacterLook::FromSeed(std::uint64_t(id), gender == 2), border, border, inner,
                     CharacterStyle::Illustration);
  cairo_restore(cr);
  p.RoundedRect(border, border, inner, inner, 16);
  p.StrokeColor(darker(metal, 0.55f), 2.5);
  p.RoundedRect(border - 5, border - 5, inner + 10, inner + 10, 20);
  p.StrokeColor(lighter(metal, 0.6f).WithAlpha(0.8f), 1.2);
  // Rarity gems along the bottom edge: one per level.
  for (int i = 0; i <= rarity; ++i) {
    double gx = s / 2 + (i - rarity / 2.0) * 22, gy = s - border / 2 - 1;
    p.Star(gx, gy, 9, 4, 5);
    p.SetRadial(gx - 2, gy - 2, 0, gx, gy, 10, {{0, Color::Rgb8(255, 255, 240)}, {1, lighter(metal, 0.1f)}});
    p.Fill(true);
    p.StrokeColor(darker(metal, 0.45f), 1.2);
  }
}

}  // namespace truco
