#pragma once
// The match screen's pictures: the game's shared art (card faces and back,
// the table of each layout, partner portraits, frames, badges, signal
// balloons, icons) from the art library, and the screen's own panel, button,
// marker and ring pictures, drawn once per run. Panels and buttons are
// 9-slice sprites drawn light, so a tint gives them their colour.
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "game/art/FrameArt.h"
#include "game/art/IconArt.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/ui/Sprite.h"

namespace truco {

class MatchArt {
 public:
  // Named like the match looks pictures up ("13-2").
  static engine::SpritePtr CardFace(int rank, int suit);
  static engine::SpritePtr CardBack();
  static engine::SpritePtr Table(int layoutIndex);
  // Partner id counted from 1; rarity and gender from the catalog.
  static engine::SpritePtr Portrait(int partnerId);
  static engine::SpritePtr Frame(FrameKind kind);
  static engine::SpritePtr Badge(int level);
  // 0 is the plain talk balloon, 1..4 the signals.
  static engine::SpritePtr Signal(int id);
  static engine::SpritePtr Icon(IconKind kind);

  // Dark wooden dialog with a gold rim (9-slice).
  static engine::SpritePtr Panel();
  // Light raised button face (9-slice), tinted by its Image.
  static engine::SpritePtr Button();
  // Rounded translucent strip (9-slice): name plates, notifications.
  static engine::SpritePtr Pill();
  // A shaded disc with a rim, tinted: trick and game markers.
  static engine::SpritePtr Marker();
  // An open ring, white, for the turn marker's radial fill.
  static engine::SpritePtr Ring();
  // A soft round glow, white.
  static engine::SpritePtr Glow();
  // A soft rectangular shadow for cards.
  static engine::SpritePtr CardShadow();

  // `sprite` at half its size (box-filtered), for pictures always shown
  // small: scaling a smaller bitmap each frame is what keeps moving cards cheap.
  static engine::SpritePtr Half(const engine::SpritePtr& sprite);
  static engine::SpritePtr SmallCardBack() { return Half(CardBack()); }

  // Every full deck face, in rank then suit order.
  static std::vector<engine::SpritePtr> AllCardFaces();
  // The slow drawings split into steps, for a loading screen to run one per frame.
  static std::vector<engine::PreparationStep> PreparationSteps();
};

}  // namespace truco
