/*
 * Draws each interface picture with cairo through a Painter and hands it out as a shared sprite. A
 * public getter passes its key and its Make function to Cached, which draws on the first request
 * and returns the stored sprite from then on. Pictures that must fit many sizes go through Sliced,
 * which adds the border that keeps their corners unstretched.
 */
#include "game/screens/UiSprites.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/engine/draw/Painter.h"

namespace truco {

using engine::Color;
using engine::GradientStop;
using engine::Painter;
using engine::SpritePtr;

namespace {

std::shared_ptr<engine::Sprite> Sliced(const Painter& p, std::string name, int margin) {
  auto sprite = p.ToSprite(std::move(name));
  sprite->border = {margin, margin, margin, margin};
  return sprite;
}

SpritePtr MakePanel() {
  Painter p(160, 160);
  const double r = 34;
  p.SoftShadow([&](cairo_t*) { p.RoundedRect(10, 12, 140, 140, r); }, 6, 0, 3, Color{0, 0, 0, 0.55f});
  p.RoundedRect(8, 8, 144, 144, r);
  p.SetLinear(0, 8, 0, 152, {{0, Color::Rgb8(36, 58, 74)}, {1, Color::Rgb8(14, 26, 36)}});
  // The path is kept after this fill, because the rim stroke that follows draws along the same
  // outline without setting it again.
  p.Fill(true);
  p.StrokeColor(Color::Rgb8(214, 176, 84), 4);
  p.RoundedRect(15, 15, 130, 130, r - 7);
  p.StrokeColor(Color{1, 1, 1, 0.10f}, 2);
  // The outer corner ends at 8 + 34 = 42, inside the border of 48, so stretching the panel does
  // not distort its rounding. A larger radius needs a larger margin.
  return Sliced(p, "ui-panel", 48);
}

SpritePtr MakeButton() {
  Painter p(120, 120);
  const double r = 30;
  p.SoftShadow([&](cairo_t*) { p.RoundedRect(6, 10, 108, 104, r); }, 4, 0, 3, Color{0, 0, 0, 0.5f});
  p.RoundedRect(6, 6, 108, 104, r);
  p.SetLinear(0, 6, 0, 110, {{0, Color::Rgb8(255, 255, 255)}, {0.5, Color::Rgb8(232, 232, 232)},
                             {1, Color::Rgb8(176, 176, 176)}});
  p.Fill(true);
  p.StrokeColor(Color{0, 0, 0, 0.35f}, 2.5);
  // Gloss on the upper half.
  p.RoundedRect(14, 12, 92, 40, r - 10);
  p.FillColor(Color{1, 1, 1, 0.35f});
  return Sliced(p, "ui-button", 40);
}

SpritePtr MakeChip() {
  Painter p(100, 100);
  p.RoundedRect(4, 4, 92, 92, 22);
  p.SetLinear(0, 4, 0, 96, {{0, Color::Rgb8(255, 255, 255)}, {1, Color::Rgb8(205, 205, 205)}});
  p.Fill(true);
  p.StrokeColor(Color{1, 1, 1, 0.9f}, 3);
  return Sliced(p, "ui-chip", 30);
}

SpritePtr MakeCircle() {
  Painter p(128, 128);
  p.Circle(64, 64, 62);
  p.FillColor(Color::White());
  return p.ToSprite("ui-circle");
}

SpritePtr MakeSpinner() {
  Painter p(160, 160);
  cairo_t* cr = p.cr();
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // A ring that brightens towards its head.
  const int segments = 24;
  // Each step is 15 degrees, starting at the top, and its arc covers 70 per cent of that. The gap
  // is about 5 pixels at radius 60, and the round caps of the 14-wide stroke close it. Alpha
  // climbs from 0.08 at i = 0 to about 0.96 at i = 23.
  for (int i = 0; i < segments; ++i) {
    double a0 = -1.5708 + i * 6.2832 / segments;
    double a1 = a0 + 6.2832 / segments * 0.7;
    // cairo_arc draws a line from any current point to the arc's start, so each segment begins on
    // an empty path.
    cairo_new_path(cr);
    cairo_arc(cr, 80, 80, 60, a0, a1);
    p.StrokeColor(Color{1, 0.86f, 0.45f, 0.08f + 0.92f * float(i) / segments}, 14);
  }
  return p.ToSprite("ui-spinner");
}

SpritePtr MakeCheckMark() {
  Painter p(64, 64);
  cairo_t* cr = p.cr();
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_new_path(cr);
  cairo_move_to(cr, 14, 33);
  cairo_line_to(cr, 27, 46);
  cairo_line_to(cr, 51, 18);
  p.StrokeColor(Color::Rgb8(255, 214, 102), 8);
  return p.ToSprite("ui-check");
}

SpritePtr MakeCheckBox() {
  Painter p(64, 64);
  p.RoundedRect(4, 4, 56, 56, 12);
  p.FillColor(Color::Rgb8(12, 20, 28), true);
  p.StrokeColor(Color::Rgb8(214, 176, 84), 3);
  return p.ToSprite("ui-checkbox");
}

SpritePtr MakeMenuBackground() {
  Painter p(960, 540);
  p.Clear(Color::Rgb8(10, 48, 30));
  p.RoundedRect(0, 0, 960, 540, 0);
  // The farthest corners are about 561 from the centre, so the gradient's end at 620 lies just
  // outside the picture.
  p.SetRadial(480, 250, 40, 620, {{0, Color::Rgb8(40, 122, 74)}, {0.6, Color::Rgb8(20, 82, 50)},
                                  {1, Color::Rgb8(8, 36, 22)}});
  p.Fill();
  p.AddGrain(0.05, 7);
  p.Vignette(0.45);
  return p.ToSprite("ui-menu-background");
}

}  // namespace

// The lock is held while drawing, so two threads asking for the same key cannot both draw it. For
// the same reason a make function must not call Cached itself: the mutex is not recursive. Keys
// must be unique, since a repeated key returns the first picture made under it.
SpritePtr UiSprites::Cached(const std::string& key, SpritePtr (*make)()) {
  static std::mutex mutex;
  static std::map<std::string, SpritePtr> cache;
  std::lock_guard lock(mutex);
  auto& slot = cache[key];
  if (!slot) slot = make();
  return slot;
}

SpritePtr UiSprites::Panel() { return Cached("panel", MakePanel); }
SpritePtr UiSprites::Button() { return Cached("button", MakeButton); }
SpritePtr UiSprites::Chip() { return Cached("chip", MakeChip); }
SpritePtr UiSprites::Circle() { return Cached("circle", MakeCircle); }
SpritePtr UiSprites::Spinner() { return Cached("spinner", MakeSpinner); }
SpritePtr UiSprites::CheckMark() { return Cached("check", MakeCheckMark); }
SpritePtr UiSprites::CheckBox() { return Cached("checkbox", MakeCheckBox); }
SpritePtr UiSprites::MenuBackground() { return Cached("menu-background", MakeMenuBackground); }

}  // namespace truco
