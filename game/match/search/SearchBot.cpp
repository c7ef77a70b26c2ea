/*
 * Answers one seat's turn by search. Decide first checks that the seat is to act and that the
 * memory matches the state, then returns a lone legal action directly. Otherwise it runs a new
 * InformationSetSearch with a seed derived for this decision and adds the outcome to the bot's
 * running totals.
 */
#include "game/match/search/SearchBot.h"

#include <vector>

#include "game/match/search/InformationSetSearch.h"
#include "game/match/search/TrucoSearchGame.h"
#include "platform/engine/core/Check.h"
#include "platform/engine/core/Clock.h"

namespace truco {

namespace {

// n + 1 makes decision 0 shift the seed too.
std::uint64_t Mix(std::uint64_t seed, std::uint64_t n) {
  std::uint64_t z = seed + 0x9e3779b97f4a7c15ULL * (n + 1);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

TrucoAction SearchBot::Decide(const TrucoState& state, const TableMemory& memory, int seat) {
  TRUCO_CHECK_EQ(state.CurrentSeat(), seat);
  TRUCO_CHECK(memory.Matches(state));
  std::vector<TrucoAction> legal;
  TrucoSearchGame::SeatActions(state, legal);
  TRUCO_CHECK(!legal.empty());
  // Counted before the early return, so forced moves also advance the index that seeds later
  // searches.
  const std::uint64_t n = std::uint64_t(decisions_++);
  if (legal.size() == 1) return legal.front();

  SearchOptions o;
  o.iterations = options_.iterations;
  o.budgetMs = options_.budgetMs;
  o.clock = options_.clock;
  o.seed = Mix(options_.seed, n);
  o.exploration = options_.exploration;
  const TrucoSearchGame::Root root(state, memory, seat);
  InformationSetSearch<TrucoSearchGame> search(o);
  const double start = options_.clock ? options_.clock->Now() : 0;
  const auto choice = search.Decide(TrucoSearchGame(state, root));
  if (options_.clock) seconds_ += options_.clock->Now() - start;
  stats_ = search.Stats();
  searched_++;
  iterations_ += stats_.iterations;
  return choice.action;
}

}  // namespace truco
