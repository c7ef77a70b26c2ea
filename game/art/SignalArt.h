#pragma once
// The talk balloon pictures of the signal set: 0 is the plain balloon that
// carries text; 1 to 4 are the signals a partner makes for a manilha, drawn
// as the face gesture with the suit in the corner: 1 a wink (zap, paus),
// 2 raised eyebrows (copas), 3 the tip of the tongue (espadas), 4 puffed
// cheeks (ouros).

#include "platform/engine/draw/Painter.h"

namespace truco {

class SignalArt {
 public:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 170;
  static constexpr int kCount = 5;

  static void Draw(engine::Painter& p, int id);
  // The suit a manilha signal stands for (3 paus, 2 copas, 1 espadas,
  // 0 ouros), -1 for the plain balloon.
  static int SuitOf(int id);
};

}  // namespace truco
