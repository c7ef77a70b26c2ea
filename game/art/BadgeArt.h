#pragma once
// Rank badges ("patentes") for levels 0 to 150. Every ten levels a new metal
// and, every fifty, a grander shape (shield, winged shield, winged star,
// crowned star); inside a tier the chevrons and stars count up, and the
// level is printed on the ribbon so no two badges look alike.

#include "platform/engine/core/Math.h"
#include "platform/engine/draw/Painter.h"

namespace truco {

class BadgeArt {
 public:
  static constexpr int kSize = 160;
  static constexpr int kMaxLevel = 150;

  // Levels outside 0..150 draw as the nearest end.
  static void Draw(engine::Painter& p, int level);
  static engine::Color TierColor(int tier);
};

}  // namespace truco
