#pragma once
// A seat of an offline table played by something other than the table's own
// choices (SeatChoices): a stronger bot, a test's script. It chooses when its
// seat is to act and sees every event of the match, as a player at the table
// sees them.

#include "game/match/rules/RandomSource.h"
#include "game/match/rules/TrucoAction.h"
#include "game/match/rules/TrucoState.h"

namespace truco {

class SeatPlayer {
 public:
  virtual ~SeatPlayer() = default;
  // `seat` is the state's CurrentSeat(); `random` is the table's source.
  virtual TrucoAction Choose(const TrucoState& state, int seat, RandomSource& random) = 0;
  // The events of every action applied, in order, from the deal on.
  virtual void Observe(const TrucoEvents& events) = 0;
};

}  // namespace truco
