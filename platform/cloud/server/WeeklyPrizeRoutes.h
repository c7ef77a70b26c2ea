#pragma once
// The weekly board's rules the server keeps: how fast a player's weekly
// score may grow (a won match is worth pointsPerWin, and matches are no
// shorter than minWinMs), and the prize for last week's first places, paid by
// the server once per account and week (the week is the payment's change id,
// so a repeat answers what was paid without paying again).
// docs/backend-api.md lists the route with an example exchange.

#include <cstdint>
#include <vector>

#include "platform/cloud/server/BackendRoutes.h"

namespace cloud {

class BackendStore;

struct LeaderboardRules {
  // 0: scores are taken as sent.
  std::int64_t pointsPerWin = 5;
  std::int64_t minWinMs = 60 * 1000;
  // Coins for places 1, 2, 3... of last week's board.
  std::vector<std::int64_t> weeklyPrizes{2000, 1000, 500};
  std::string currency = "GO";
};

class WeeklyPrizeRoutes {
 public:
  static constexpr const char* kStatistic = "Leaderboard";
  static void AddTo(BackendRoutes& routes, BackendStore& store, const LeaderboardRules& rules);
  // What a player may store now: never below the stored value, and at most
  // one win's points above it, and only a match's length after the last rise.
  static std::int64_t BoundScore(std::int64_t wanted, std::int64_t stored, bool hasValue, std::int64_t lastRaiseMs,
                                 std::int64_t nowMs, const LeaderboardRules& rules);
};

}  // namespace cloud
