#pragma once
// Connects a won match's rewards to the backend: the coins go to currency
// "GO", the weekly score to the statistic "Leaderboard" and the experience to
// the user-data key "descPoints", and the coin and level milestones it
// passed to analytics. Each façade sends nothing while signed out,
// so an offline player's rewards stay on the device alone. The application
// composes its screens with these. Main thread only.

#include "game/economy/MatchRewards.h"

namespace truco {

class BackendMatchRewards {
 public:
  static MatchRewards::Seams Seams();
};

}  // namespace truco
