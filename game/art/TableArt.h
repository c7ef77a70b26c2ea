#pragma once
// The match table pictures, one per table layout: a felt table with a wooden
// rim in a dim room, a ring through the places where the seats' cards land,
// and marks for the deck pile and the turned card. The places themselves are the layout's
// data (TableLayout); the picture is drawn to match them in the canvas's
// 1920x1080 reference units, at whatever pixel size the painter has (felt
// and wood hold up well when stretched, so the library keeps them smaller).

#include "game/art/TableLayout.h"
#include "platform/engine/draw/Painter.h"

namespace truco {

class TableArt {
 public:
  static constexpr int kWidth = 1920;
  static constexpr int kHeight = 1080;
  // Pixel size the library draws at: three quarters of the reference size.
  static constexpr int kPictureWidth = 1920;
  static constexpr int kPictureHeight = 1080;

  // `index` picks the trim and the motif, so the layouts differ beyond
  // their felt colour. The picture fills the painter.
  static void Draw(engine::Painter& p, const TableLayout& layout, int index);
};

}  // namespace truco
