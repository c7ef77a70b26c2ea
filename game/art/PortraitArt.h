#pragma once
// The partner portraits: one illustrated character per partner id, always
// the same for an id, in a frame whose metal shows the rarity (bronze
// Amador, silver Profissional, violet Mestre, gold Lendário).

#include "platform/engine/core/Math.h"
#include "platform/engine/draw/Painter.h"

namespace truco {

class PortraitArt {
 public:
  static constexpr int kSize = 256;

  // gender 2 is female; rarity 0..3 (other values draw as 0).
  static void DrawPartner(engine::Painter& p, int id, int rarity, int gender);
  static engine::Color RarityColor(int rarity);
};

}  // namespace truco
