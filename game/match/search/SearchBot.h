#pragma once
// The strong bot: every decision of a seat (the card and whether face down,
// calling or raising truco, answering a call, a partner's proposal, the
// special hand) searched over the hand from what the seat knows
// (TrucoSearchGame, InformationSetSearch). A decision with one legal action
// is taken at once.
//
// Deterministic: decision i of a bot draws from a seed made of the bot's
// seed and i, so a match replays from its seeds with an iteration budget.
// One bot per seat and thread.

#include <cstdint>

#include "game/match/rules/TrucoAction.h"
#include "game/match/rules/TrucoState.h"
#include "game/match/search/SearchOptions.h"
#include "game/match/search/TableMemory.h"

namespace engine {
class Clock;
}

namespace truco {

struct SearchBotOptions {
  static constexpr int kDefaultIterations = 1500;

  // Iterations per decision; when 0, `budgetMs` on `clock` instead. The
  // clock, when set, also times the decisions.
  int iterations = kDefaultIterations;
  double budgetMs = 0;
  const engine::Clock* clock = nullptr;
  std::uint64_t seed = 1;
  double exploration = 0.7;
};

class SearchBot {
 public:
  explicit SearchBot(const SearchBotOptions& options = {}) : options_(options) {}

  // The action of `seat`, which must be the state's seat to act. `memory`
  // is what the table showed in this hand; the other seats' cards in
  // `state` are never read.
  TrucoAction Decide(const TrucoState& state, const TableMemory& memory, int seat);

  // Of the last decision that searched.
  const SearchStats& LastStats() const { return stats_; }
  int Decisions() const { return decisions_; }
  // Decisions that searched (more than one legal action), their iterations,
  // and the time they took on the options' clock (0 without one).
  int Searched() const { return searched_; }
  std::int64_t Iterations() const { return iterations_; }
  double SearchSeconds() const { return seconds_; }

 private:
  SearchBotOptions options_;
  SearchStats stats_;
  int decisions_ = 0;
  int searched_ = 0;
  std::int64_t iterations_ = 0;
  double seconds_ = 0;
};

}  // namespace truco
