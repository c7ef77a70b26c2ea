#pragma once
// What the seats of an offline table choose, from the state and the bot
// rules alone: the bots (every seat but seat 1), and the automatic local
// player that stands in for the person at seat 1 in the simulator and the
// autoplay runs (it chooses as the bot rules would, and answers its
// partners' proposals and the special hand as a careful player does).
//
// A bot draws its number 0..99 from `random` each time it decides a turn
// (as the table's master would send it online); the local player draws only
// when its rules consider a call. The same source serves the covers inside
// TrucoState::Apply, so the order of draws is part of a replay.

#include "game/match/rules/RandomSource.h"
#include "game/match/rules/TrucoState.h"

namespace truco {

class SeatChoices {
 public:
  // A bot seat's action now; `seat` is the state's CurrentSeat(), not 1.
  static TrucoAction Bot(const TrucoState& state, int seat, RandomSource& random);

  // The automatic local player remembers whether it already considered a
  // call in this trick.
  struct LocalMemory {
    long turnKey = -1;
    bool trucoConsidered = false;
    bool operator==(const LocalMemory&) const = default;
  };
  // Seat 1's action now (it is the state's CurrentSeat()).
  static TrucoAction AutoLocal(const TrucoState& state, LocalMemory& memory, RandomSource& random);
};

}  // namespace truco
