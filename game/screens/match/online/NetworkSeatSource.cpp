/*
 * Submits the table's applied actions to the controller in order, from next_ on, until the list
 * ends, the controller stops waiting or an action fails. Once error_ is set, Pump does nothing
 * more.
 */
#include "game/screens/match/online/NetworkSeatSource.h"

#include "game/match/TrucoController.h"
#include "game/online/OnlineTable.h"
#include "game/online/ReplayedDraws.h"
#include "game/util/Logg.h"

namespace truco {

void NetworkSeatSource::Prompt(TrucoController& controller, int, long) { Pump(controller); }

bool NetworkSeatSource::Pump(TrucoController& controller) {
  // A submit prompts the next seats, which may be this source again.
  if (pumping_ || !error_.empty()) return error_.empty();
  pumping_ = true;
  const auto& applied = table_.applied();
  while (next_ < applied.size() && controller.WaitingForActions()) {
    const OnlineApplied& a = applied[next_];
    ReplayedDraws draws(a.draws);
    // Accepting the action is not enough: its draws must match too. On failure next_ stays, so
    // handed() excludes it.
    if (!controller.SubmitDrawn(a.action, draws) || !draws.Matched()) {
      error_ = "the match screen refused action " + std::to_string(next_) + " of the table (seat " +
               std::to_string(a.action.seat) + ")";
      Logg::LogError("NetworkSeatSource", error_);
      break;
    }
    ++next_;
  }
  pumping_ = false;
  return error_.empty();
}

}  // namespace truco
