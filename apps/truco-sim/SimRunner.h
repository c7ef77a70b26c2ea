#pragma once
// Plays whole offline matches headless, as fast as the machine allows. By
// default on the pure match state (the bot rules for every seat, the
// automatic local player's choices for seat 1), spread over threads; with
// `engine`, through the match screen's controller and controls on the
// virtual clock, one engine per match and worker processes for `jobs`, card
// movements landing at once unless the run is timed. Both give the same
// events for the same options. Matches are independent (match i's seed comes
// from the run's seed and i), so spreading them changes nothing but speed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "apps/truco-sim/SimObserver.h"
#include "apps/truco-sim/SimSearchSeats.h"

namespace truco {

struct SimOptions {
  int matches = 1;
  int players = 1;  // per team
  int variant = 1;
  int bestOf = 1;
  std::uint64_t seed = 1;
  int jobs = 1;
  bool timed = false;
  bool events = false;
  bool engine = false;  // through the controller and screens instead of the pure state
  std::vector<std::vector<int>> deals;  // forced orderings of each match's first hands
  double frameSeconds = 0.1;            // game time per frame
  SimBots bots;                         // seats the search bot plays (pure state only)
};

struct MatchOutcome {
  SimCounts counts;
  std::string events;
};

class SimRunner {
 public:
  // Empty when the options can run; otherwise why not.
  static std::string Validate(const SimOptions& options);
  // Parses "O1;O2;..." where each ordering is comma-separated integers.
  static bool ParseDeals(const std::string& text, std::vector<std::vector<int>>& out, std::string& error);
  static std::uint64_t MatchSeed(std::uint64_t seed, int matchIndex);

  // One match, in this process: on the pure state, or through the engine.
  static MatchOutcome RunMatch(const SimOptions& options, int matchIndex);
  static MatchOutcome RunStateMatch(const SimOptions& options, int matchIndex);
  static MatchOutcome RunEngineMatch(const SimOptions& options, int matchIndex);
  // Every match, spread over `jobs` threads (processes with `engine`);
  // outcomes in match order.
  // `progress` is called with the number of matches done so far.
  static std::vector<MatchOutcome> RunAll(const SimOptions& options,
                                          const std::function<void(int)>& progress = {});
};

}  // namespace truco
