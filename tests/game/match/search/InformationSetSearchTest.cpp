#include "game/match/search/InformationSetSearch.h"

#include <gtest/gtest.h>

#include "platform/engine/core/Clock.h"
#include "tests/game/match/search/ToyGames.h"

namespace truco {
namespace {

using toy::HighCards;
using toy::KuhnPoker;

SearchOptions Iterations(int n, std::uint64_t seed = 7, bool othersByPolicy = true) {
  SearchOptions o;
  o.iterations = n;
  o.seed = seed;
  o.othersByPolicy = othersByPolicy;
  return o;
}

template <class G>
auto Decide(const G& game, const SearchOptions& options) {
  InformationSetSearch<G> search(options);
  return search.Decide(game);
}

TEST(InformationSetSearchTest, CallsABetOnlyWithTheTopCard) {
  struct Case {
    int mine;
    KuhnPoker::Action expect;
  };
  for (bool byPolicy : {true, false}) {
    for (const Case& c : {Case{2, KuhnPoker::Bet}, Case{0, KuhnPoker::Pass}}) {
      // Seat 1 facing seat 0's bet; seat 0's card is whichever is left.
      const KuhnPoker game(c.mine == 0 ? 1 : 0, c.mine, {KuhnPoker::Bet});
      EXPECT_EQ(Decide(game, Iterations(400, 3, byPolicy)).action, c.expect)
          << "card " << c.mine << " byPolicy " << byPolicy;
    }
  }
}

TEST(InformationSetSearchTest, TakesTheSureTrickWhenLegalCardsDifferByWorld) {
  // Seat 0 led 4; seat 1 holds 5 and 2. Taking the trick with 5 wins 4/3
  // tricks on average against any hidden card, ducking with 2 wins 2/3.
  for (bool byPolicy : {true, false}) {
    HighCards game({4, 1}, {5, 2});
    game.Play(4);
    const auto choice = Decide(game, Iterations(600, 11, byPolicy));
    EXPECT_EQ(choice.action, 5) << "byPolicy " << byPolicy;
  }
}

TEST(InformationSetSearchTest, TheHiddenCardsOfOthersNeverChangeTheDecision) {
  // Seat 1 holds the middle card facing a bet: seat 0 holds the bottom or the
  // top card, which seat 1 cannot tell apart. Same seed, same everything.
  for (std::uint64_t seed : {1u, 2u, 3u, 99u}) {
    const KuhnPoker low(0, 1, {KuhnPoker::Bet});
    const KuhnPoker high(2, 1, {KuhnPoker::Bet});
    InformationSetSearch<KuhnPoker> a(Iterations(300, seed)), b(Iterations(300, seed));
    const auto ca = a.Decide(low);
    const auto cb = b.Decide(high);
    EXPECT_EQ(ca.action, cb.action);
    EXPECT_EQ(ca.visits, cb.visits);
    EXPECT_DOUBLE_EQ(ca.mean, cb.mean);
    EXPECT_EQ(a.Stats().playoutSteps, b.Stats().playoutSteps);
  }
  for (std::uint64_t seed : {5u, 6u}) {
    HighCards one({4, 1}, {5, 2}), other({4, 6}, {5, 2});
    one.Play(4);
    other.Play(4);
    const auto a = Decide(one, Iterations(300, seed, false));
    const auto b = Decide(other, Iterations(300, seed, false));
    EXPECT_EQ(a.action, b.action);
    EXPECT_EQ(a.visits, b.visits);
  }
}

TEST(InformationSetSearchTest, ASearchThatSeesTheRealCardsIsCaught) {
  // The same check against a world that keeps the real cards: the decision
  // follows the hidden card, which is what the test above rules out.
  KuhnPoker low(0, 1, {KuhnPoker::Bet}), high(2, 1, {KuhnPoker::Bet});
  low.leak = high.leak = true;
  EXPECT_EQ(Decide(low, Iterations(300)).action, KuhnPoker::Bet);
  EXPECT_EQ(Decide(high, Iterations(300)).action, KuhnPoker::Pass);
}

TEST(InformationSetSearchTest, SameSeedAndBudgetGiveTheSameSearch) {
  HighCards game({4, 1}, {5, 2});
  game.Play(4);
  InformationSetSearch<HighCards> a(Iterations(250, 42, false)), b(Iterations(250, 42, false));
  const auto ca = a.Decide(game);
  const auto cb = b.Decide(game);
  EXPECT_EQ(ca.action, cb.action);
  EXPECT_DOUBLE_EQ(ca.mean, cb.mean);
  EXPECT_EQ(a.Stats().nodes, b.Stats().nodes);
  EXPECT_EQ(a.Stats().playoutSteps, b.Stats().playoutSteps);
}

// A clock that moves 1 ms each time it is read: a time budget then buys a
// fixed number of iterations, as a real clock would on a steady machine.
class SteppingClock final : public engine::Clock {
 public:
  double Now() const override { return now_ += 0.001; }
  void Advance(double s) override { now_ += s; }
  bool IsVirtual() const override { return true; }

 private:
  mutable double now_ = 0;
};

TEST(InformationSetSearchTest, ATimeBudgetStopsOnTheGivenClock) {
  const KuhnPoker game(0, 2, {KuhnPoker::Bet});
  SteppingClock clockA, clockB;
  SearchOptions o;
  o.budgetMs = 20;  // the clock is read every 16 iterations
  o.clock = &clockA;
  InformationSetSearch<KuhnPoker> a(o);
  EXPECT_EQ(a.Decide(game).action, KuhnPoker::Bet);
  o.clock = &clockB;
  InformationSetSearch<KuhnPoker> b(o);
  b.Decide(game);
  EXPECT_GT(a.Stats().iterations, 16 * 10);
  EXPECT_EQ(a.Stats().iterations, b.Stats().iterations);

  o.clock = nullptr;  // no clock and no iterations: nothing is searched
  InformationSetSearch<KuhnPoker> none(o);
  none.Decide(game);
  EXPECT_EQ(none.Stats().iterations, 0);
}

TEST(InformationSetSearchTest, AFullArenaKeepsSearchingWithoutGrowing) {
  HighCards game({4, 1}, {5, 2});
  game.Play(4);
  SearchOptions o = Iterations(500, 9, false);
  o.maxNodes = 3;
  InformationSetSearch<HighCards> search(o);
  EXPECT_EQ(search.Decide(game).action, 5);
  EXPECT_EQ(search.Stats().nodes, 3);
  EXPECT_EQ(search.Stats().iterations, 500);
}

}  // namespace
}  // namespace truco
