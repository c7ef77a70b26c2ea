#pragma once
// The table the controller runs, as the match state the search bot reads:
// the same fields under the same names, at one of the seat's decision points.
// The difficult level's bots decide on it; whatever hidden cards it holds,
// the search reads them only through a redeal of what the seat has not seen.

#include "game/match/rules/TrucoState.h"

namespace truco {

class TrucoController;

class ControllerState {
 public:
  // `seat` is about to decide in `phase` (Play on its turn, TrucoAnswer or
  // SpecialHand for its team); the other members of its team count as
  // having answered already (run, or play the special hand) when they have
  // not, so that the state's seat to act is `seat`.
  static TrucoState Of(const TrucoController& tc, TrucoPhase phase, int seat);
};

}  // namespace truco
