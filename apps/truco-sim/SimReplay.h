#pragma once
// Plays a simulated match again from its event lines alone and checks it: the
// deals' orderings and every number drawn (the bots', the automatic local
// player's, the covers') are fed back to the same rules and the same seat
// choices, which must take the same actions and tell the same lines, one for
// one. So a recorded run is verified, not just re-read: a line changed by
// hand, or rules that decide otherwise, shows as the first line that differs.
// The settings are the run's (its statistics line names them). Matches with
// search-bot seats are not replayed: their choices come from their own
// sampling, which the lines do not hold.

#include <string>

#include "game/match/rules/MatchConfig.h"

namespace truco {

struct ReplayResult {
  std::string events;  // the lines the replay told
  std::string error;   // empty when every line was told again exactly
  bool ok() const { return error.empty(); }
};

class SimReplay {
 public:
  // `lines`: the event lines of one match (every line's `match=` the same).
  static ReplayResult Run(const MatchConfig& config, const std::string& lines);
};

}  // namespace truco
