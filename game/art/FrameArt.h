#pragma once
// Avatar frames laid over a seat's picture: the ally frame (the local team),
// the enemy frame (the rivals) and the special frame of a real person's own
// portrait. Transparent in the middle.

#include "platform/engine/draw/Painter.h"

namespace truco {

enum class FrameKind { Ally, Enemy, Special };

class FrameArt {
 public:
  static constexpr int kSize = 300;
  // The transparent window, centred: where the portrait shows through.
  static constexpr int kWindow = 236;

  static void Draw(engine::Painter& p, FrameKind kind);
};

}  // namespace truco
