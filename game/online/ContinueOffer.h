#pragma once
// Whether the menu offers to go back to an online match: a match was under
// way when the connection went, its table is known, and the loss is less
// than a minute old, the time the room keeps a cut player's place. The
// minute counts from the loss (the online road writes that moment), never
// from the match's start. Reads the local store and the wall clock
// (WallClock, injectable). Main thread only.

#include <string>

namespace truco {

class ContinueOffer {
 public:
  static constexpr double kSeconds = 60;
  // The table to go back to, or "" when there is none to offer.
  static std::string Room();
  static bool Available() { return !Room().empty(); }
  // Seconds left to take the seat back (0 when there is nothing to offer).
  static double SecondsLeft();
  // The button was used or the match ended: it is not offered again.
  static void Clear();
};

}  // namespace truco
