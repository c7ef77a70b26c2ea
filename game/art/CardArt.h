#pragma once
// Playing cards drawn by the program: the 40 faces of the full deck and the
// back. A face is named "<rank>-<suit>" by the integer values of the rank and
// suit enumerations ("13-2" is the three of hearts), which is how the match
// looks card pictures up.

#include <string>

#include "platform/engine/draw/Painter.h"

namespace truco {

class CardArt {
 public:
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 420;

  // Ranks 1-4 and 8-13 of the full deck, suits 0-3.
  static bool IsDeckCard(int rank, int suit);
  static std::string FaceName(int rank, int suit);
  // The corner index: "4".."7", "Q", "J", "K", "A", "2", "3".
  static const char* RankLabel(int rank);

  // Both draw onto a kWidth x kHeight painter.
  static void DrawFace(engine::Painter& p, int rank, int suit);
  static void DrawBack(engine::Painter& p);

 private:
  static void DrawBlank(engine::Painter& p);
  static void DrawCorners(engine::Painter& p, int rank, int suit);
  static void DrawPips(engine::Painter& p, int count, int suit);
  static void DrawAce(engine::Painter& p, int suit);
  static void DrawCourt(engine::Painter& p, int rank, int suit);
  static void DrawCourtHalf(engine::Painter& p, int rank, int suit, double x, double y, double w,
                            double h);
};

}  // namespace truco
