/*
 * Binds the reward settings to flags and environment variables, to be filled in when the app is
 * parsed. The secret's file is only named here: main reads it after parsing and puts its content
 * into the same options.
 */
#include "apps/truco-server/RewardFlags.h"

#include <CLI/CLI.hpp>

#include "platform/cloud/server/RewardStore.h"

void RewardFlags::Add(CLI::App& app, cloud::RewardOptions& options) {
  // For daily caps, which must be at least 1; the intervals below take a range from 0 instead, so
  // a waiting time of zero can be set.
  const auto positive = CLI::Range(1LL, 1LL << 40);
  app.add_option("--reward-secret", options.rewardTokenSecret,
                 "secret shared with the ads service for video reward tokens")
      ->envname("TRUCO_REWARD_SECRET");
  app.add_option("--reward-secret-file", secretFile, "read the reward secret from this file")
      ->envname("TRUCO_REWARD_SECRET_FILE");
  app.add_option("--free-coins-ms", options.freeCoinsIntervalMs, "time between two free-coin refills")
      ->envname("TRUCO_FREE_COINS_MS")->check(CLI::Range(0LL, 1LL << 40));
  app.add_option("--max-videos-per-day", options.maxVideosPerDay, "video rewards an account is paid per day")
      ->envname("TRUCO_MAX_VIDEOS_PER_DAY")->check(positive);
  app.add_option("--min-match-ms", options.minMatchMs, "shortest time between two paid match wins")
      ->envname("TRUCO_MIN_MATCH_MS")->check(CLI::Range(0LL, 1LL << 40));
  app.add_option("--max-match-coins-per-day", options.maxMatchCoinsPerDay, "coins match wins pay per account and day")
      ->envname("TRUCO_MAX_MATCH_COINS_PER_DAY")->check(positive);
  app.add_option("--min-cup-ms", options.minCupMs, "shortest time from a cup's start to its paid end")
      ->envname("TRUCO_MIN_CUP_MS")->check(CLI::Range(0LL, 1LL << 40));
}
