/*
 * Hands out the match screen's pictures from two sources. Deck, table, portrait and similar art is
 * passed on from the shared ArtLibrary, while the panel, button, marker and glow shapes are drawn
 * here with Painter and kept in a map under a text key, so a second request returns the same
 * sprite. Half keeps a separate store, keyed by the source sprite's address. PreparationSteps
 * calls the same getters ahead of time, which fills the map before the match needs it. These
 * stores are plain statics without a lock, so calls must stay on one thread.
 */
#include "game/screens/match/MatchArt.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "game/art/ArtLibrary.h"
#include "platform/engine/draw/Painter.h"

namespace truco {

using engine::Color;
using engine::Painter;
using engine::SpritePtr;

namespace {

std::map<std::string, SpritePtr>& Cache() {
  static std::map<std::string, SpritePtr> cache;
  return cache;
}

// Runs `make` only when the key is missing. The key alone decides what comes back, so two drawings
// sharing a key would both show whichever was made first.
SpritePtr Cached(const std::string& key, const std::function<SpritePtr()>& make) {
  auto& cache = Cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  SpritePtr sprite = make();
  cache.emplace(key, sprite);
  return sprite;
}

// Sets one margin for all four sides. A 9-slice sprite keeps its corners unstretched, so the
// margin has to cover the whole rounded corner.
SpritePtr WithBorder(std::shared_ptr<engine::Sprite> sprite, int border) {
  sprite->border = {border, border, border, border};
  return sprite;
}

}  // namespace

SpritePtr MatchArt::CardFace(int rank, int suit) { return ArtLibrary::Shared().Card(rank, suit); }
SpritePtr MatchArt::CardBack() { return ArtLibrary::Shared().CardBack(); }

// A layout without a picture of its own falls back to the table of layout 0.
SpritePtr MatchArt::Table(int layoutIndex) {
  ArtLibrary& art = ArtLibrary::Shared();
  SpritePtr table = art.Table(layoutIndex);
  return table ? table : art.Table(0);
}

SpritePtr MatchArt::Portrait(int partnerId) { return ArtLibrary::Shared().Portrait(partnerId); }
SpritePtr MatchArt::Frame(FrameKind kind) { return ArtLibrary::Shared().Frame(kind); }
SpritePtr MatchArt::Badge(int level) { return ArtLibrary::Shared().Badge(level); }

SpritePtr MatchArt::Signal(int id) {
  ArtLibrary& art = ArtLibrary::Shared();
  SpritePtr signal = art.Signal(id);
  return signal ? signal : art.Signal(0);
}

SpritePtr MatchArt::Icon(IconKind kind) { return ArtLibrary::Shared().Icon(kind); }

SpritePtr MatchArt::Panel() {
  return Cached("ui:panel", [] {
    Painter p(128, 128);
    p.SoftShadow([](cairo_t* cr) { cairo_rectangle(cr, 10, 12, 108, 108); }, 6, 0, 3, Color{0, 0, 0, 0.55f});
    p.RoundedRect(6, 6, 116, 116, 26);
    p.SetLinear(0, 6, 0, 122, {{0, Color::Rgb8(74, 44, 26)}, {0.5, Color::Rgb8(52, 30, 18)}, {1, Color::Rgb8(36, 20, 12)}});
    p.Fill();
    p.RoundedRect(7.5, 7.5, 113, 113, 25);
    p.StrokeColor(Color::Rgb8(236, 196, 96), 4);
    p.RoundedRect(14, 14, 100, 100, 19);
    p.StrokeColor(Color::Rgb8(236, 196, 96, 90), 1.5);
    // The corner ends 6 + 26 = 32 pixels in, so a margin of 40 keeps the curve and both gold
    // lines' corners out of the stretched middle.
    return WithBorder(p.ToSprite("panel"), 40);
  });
}

SpritePtr MatchArt::Button() {
  return Cached("ui:button", [] {
    Painter p(96, 96);
    p.SoftShadow([](cairo_t* cr) { cairo_rectangle(cr, 8, 12, 80, 78); }, 4, 0, 3, Color{0, 0, 0, 0.5f});
    p.RoundedRect(4, 4, 88, 84, 22);
    // The two stops close together, at 0.48 and 0.52, make a sharp step in brightness at
    // mid-height, which reads as a raised face. Greys only, so the tint decides the hue.
    p.SetLinear(0, 4, 0, 88, {{0, Color::Rgb8(255, 255, 255)}, {0.48, Color::Rgb8(228, 228, 228)},
                              {0.52, Color::Rgb8(205, 205, 205)}, {1, Color::Rgb8(170, 170, 170)}});
    p.Fill();
    p.RoundedRect(5, 5, 86, 82, 21);
    p.StrokeColor(Color{1, 1, 1, 0.85f}, 2);
    p.RoundedRect(4, 4, 88, 84, 22);
    p.StrokeColor(Color{0, 0, 0, 0.35f}, 2);
    return WithBorder(p.ToSprite("button"), 30);
  });
}

SpritePtr MatchArt::Pill() {
  return Cached("ui:pill", [] {
    Painter p(64, 64);
    p.RoundedRect(2, 2, 60, 60, 24);
    // The `true` keeps the path after filling: the stroke on the next line draws along it without
    // a new shape.
    p.FillColor(Color{0.05f, 0.06f, 0.08f, 0.78f}, true);
    p.StrokeColor(Color{1, 0.85f, 0.45f, 0.55f}, 2);
    return WithBorder(p.ToSprite("pill"), 26);
  });
}

SpritePtr MatchArt::Marker() {
  return Cached("ui:marker", [] {
    Painter p(64, 64);
    // The dark disc reaches down to y = 61 and the light one above it to 59, while both start at y
    // = 5, so the shade shows at the bottom edge and not at the top.
    p.Circle(32, 33, 28);
    p.FillColor(Color{0, 0, 0, 0.45f});
    p.Circle(32, 32, 27);
    p.SetRadial(26, 24, 2, 32, 32, 30, {{0, Color::Rgb8(255, 255, 255)}, {1, Color::Rgb8(170, 170, 170)}});
    p.Fill();
    p.Circle(32, 32, 26);
    p.StrokeColor(Color{1, 1, 1, 0.9f}, 3);
    return p.ToSprite("marker");
  });
}

SpritePtr MatchArt::Ring() {
  return Cached("ui:ring", [] {
    Painter p(256, 256);
    p.Circle(128, 128, 118);
    // A 14 wide line on radius 118 covers 111 to 125, which stays inside the 128 pixel half-width.
    p.StrokeColor(Color::White(), 14);
    return p.ToSprite("ring");
  });
}

SpritePtr MatchArt::Glow() {
  return Cached("ui:glow", [] {
    Painter p(128, 128);
    p.Circle(64, 64, 64);
    // Opacity falls to zero exactly at the picture's edge, so no square outline shows.
    p.SetRadial(64, 64, 0, 64, {{0, Color{1, 1, 1, 0.9f}}, {0.55, Color{1, 1, 1, 0.35f}}, {1, Color{1, 1, 1, 0}}});
    p.Fill();
    return p.ToSprite("glow");
  });
}

SpritePtr MatchArt::CardShadow() {
  return Cached("ui:cardshadow", [] {
    Painter p(120, 160);
    // The rectangle leaves 14 pixels free on each side for the soft edge to fade out in.
    p.SoftShadow([](cairo_t* cr) { cairo_rectangle(cr, 14, 14, 92, 132); }, 10, 0, 0, Color{0, 0, 0, 0.6f});
    return p.ToSprite("cardshadow");
  });
}

// Each result pixel is the mean of a 2x2 block. Sizes round down, so a source 5 wide gives 2
// columns and its last column is not read. A null sprite, or one under 2 pixels in either
// direction, comes back as it is.
SpritePtr MatchArt::Half(const SpritePtr& sprite) {
  if (!sprite || sprite->width() < 2 || sprite->height() < 2) return sprite;
  static std::map<const engine::Sprite*, std::pair<std::weak_ptr<const engine::Sprite>, SpritePtr>> halves;
  // Halves are kept for the run, so their addresses name them; a half stays as it is.
  static std::set<const engine::Sprite*> made;
  if (made.count(sprite.get())) return sprite;
  // An address can be used again after its sprite is freed. The weak reference must still lead to
  // this very sprite, or the half is drawn anew.
  if (auto it = halves.find(sprite.get()); it != halves.end() && it->second.first.lock() == sprite)
    return it->second.second;
  const int w = sprite->width() / 2, h = sprite->height() / 2;
  auto half = std::make_shared<engine::Sprite>(sprite->name(), w, h);
  auto& out = half->pixels();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Averaged with premultiplied alpha, so transparent edges do not darken.
      double r = 0, g = 0, b = 0, a = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const std::uint32_t p = sprite->Pixel(2 * x + dx, 2 * y + dy);
          const double pa = double(p >> 24);
          r += double(p & 0xff) * pa;
          g += double((p >> 8) & 0xff) * pa;
          b += double((p >> 16) & 0xff) * pa;
          a += pa;
        }
      std::uint32_t px = 0;
      // Four clear pixels leave the result at 0 and avoid dividing by zero.
      if (a > 0) {
        const auto c = [&](double v) { return std::uint32_t(std::min(255.0, v / a + 0.5)); };
        // Colour is divided by the summed alpha, alpha by the four pixels. Two opaque pixels of
        // red 255 beside two clear ones give r = 130050 and a = 510: red stays 255 and alpha
        // becomes 128.
        px = c(r) | (c(g) << 8) | (c(b) << 16) | (std::uint32_t(a / 4 + 0.5) << 24);
      }
      out[size_t(y) * w + x] = px;
    }
  halves[sprite.get()] = {sprite, half};
  made.insert(half.get());
  return half;
}

std::vector<SpritePtr> MatchArt::AllCardFaces() { return ArtLibrary::Shared().CardFaces(); }

std::vector<engine::PreparationStep> MatchArt::PreparationSteps() {
  std::vector<engine::PreparationStep> steps;
  // Drawn on helper threads: the loading screen's frames go on meanwhile.
  steps.push_back([] { return ArtLibrary::Shared().MakeAhead(ArtLibrary::Set::CardFaces); });
  steps.push_back([] { ArtLibrary::Shared().Signals(); });
  // The returned sprites are dropped on purpose: the calls matter because they leave the pictures
  // stored. Half-size pictures are not among them and are made when first asked for.
  steps.push_back([] {
    CardBack();
    Panel();
    Button();
    Pill();
    Marker();
    Ring();
    Glow();
    CardShadow();
    Frame(FrameKind::Ally);
    Frame(FrameKind::Enemy);
    Frame(FrameKind::Special);
    Icon(IconKind::Coin);
    Icon(IconKind::Experience);
  });
  return steps;
}

}  // namespace truco
