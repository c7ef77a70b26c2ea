#pragma once
// The data side of the weekly leaderboard: posting the score, reading the
// player's own place this week and last week into the local store, and
// downloading the top of both boards into a RankingCache with every entry's
// avatar pre-fetched. Every operation only logs while signed out. Main
// thread only.

#include <functional>
#include <memory>
#include <vector>

#include "game/backend/RankingCache.h"

namespace truco {

class BackendLeaderboard {
 public:
  static constexpr const char* Tag = "BackendLeaderboard";
  static constexpr const char* LEADERBOARD_ID = "Leaderboard";

  static void UploadLeaderboardScore(int score);
  static void UploadMyScore();
  static void RetrieveMyScore();
  static void RetrieveMyScoreLastWeek(int version);
  static void RetrieveLeaderboardData(int count, std::function<void(std::shared_ptr<RankingCache>)> onsucceed,
                                      std::function<void()> onfail);
  static void GetLeaderboardData(int version, int count,
                                 std::function<void(std::vector<std::shared_ptr<RankEntry>>)> onsucceed,
                                 std::function<void()> onfailed);
};

}  // namespace truco
