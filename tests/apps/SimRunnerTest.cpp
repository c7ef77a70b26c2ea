#include "apps/truco-sim/SimRunner.h"

#include <gtest/gtest.h>

namespace truco {
namespace {

// Random playouts over every variant, table size and best-of, through the
// simulator's path: no broken invariant and no error line anywhere.
TEST(SimInvariants, EveryVariantTableAndBestOf) {
  for (int players : {1, 2, 3})
    for (int variant : {1, 2, 3})
      for (int bestOf : {1, 3, 5}) {
        SimOptions o;
        o.matches = 3;
        o.players = players;
        o.variant = variant;
        o.bestOf = bestOf;
        o.seed = 1000 + players * 100 + variant * 10 + bestOf;
        SimCounts total;
        for (const MatchOutcome& out : SimRunner::RunAll(o)) total.Add(out.counts);
        SCOPED_TRACE(::testing::Message() << "players=" << players << " variant=" << variant << " best-of=" << bestOf);
        EXPECT_EQ(total.errors, 0);
        EXPECT_EQ(total.matches, 3);
        EXPECT_GE(total.games, 3 * (bestOf / 2 + 1));
        EXPECT_LE(total.games, 3 * bestOf);
        EXPECT_GT(total.hands, total.games);
      }
}

std::string Events(SimOptions o) {
  o.events = true;
  std::string all;
  for (const MatchOutcome& out : SimRunner::RunAll(o)) all += out.events;
  return all;
}

TEST(SimReplay, SameSeedSameEventsWhateverTheTimingOrJobs) {
  SimOptions o;
  o.matches = 4;
  o.players = 2;
  o.variant = 1;
  o.bestOf = 3;
  o.seed = 77;
  const std::string fast = Events(o);
  EXPECT_NE(fast.find("match_end"), std::string::npos);
  EXPECT_EQ(Events(o), fast);
  SimOptions coarse = o;
  coarse.frameSeconds = 0.5;
  EXPECT_EQ(Events(coarse), fast);
  SimOptions jobs = o;
  jobs.jobs = 3;
  EXPECT_EQ(Events(jobs), fast);
  // The controller's path, alone and in worker processes, tells the same story.
  SimOptions engine = o;
  engine.engine = true;
  EXPECT_EQ(Events(engine), fast);
  engine.jobs = 2;
  EXPECT_EQ(Events(engine), fast);
  SimOptions other = o;
  other.seed = 78;
  EXPECT_NE(Events(other), fast);
  // Timed card movements change when things happen, never what happens.
  SimOptions timed = o;
  timed.matches = 1;
  timed.timed = true;
  timed.engine = true;
  SimOptions one = o;
  one.matches = 1;
  EXPECT_EQ(Events(timed), Events(one));
}

TEST(SimReplay, ForcedDealIsPlayedOut) {
  // The identity ordering deals the natural order: turned card QUATRO-OUROS.
  SimOptions o;
  o.players = 1;
  std::string error;
  std::string identity;
  for (int i = 0; i < 40; ++i) identity += (i ? "," : "") + std::to_string(i);
  ASSERT_TRUE(SimRunner::ParseDeals(identity, o.deals, error));
  ASSERT_EQ(SimRunner::Validate(o), "");
  const std::string events = Events(o);
  EXPECT_EQ(events.rfind("deal hand=1 vira=QUATRO-OUROS seat1=CINCO-OUROS,SETE-OUROS,VALETE-OUROS "
                         "seat2=SEIS-OUROS,DAMA-OUROS,REIS-OUROS",
                         0),
            0u)
      << events.substr(0, 200);
  EXPECT_FALSE(SimRunner::ParseDeals("1,x,3", o.deals, error));
  o.deals = {{1, 2, 3}};
  EXPECT_NE(SimRunner::Validate(o), "");
}

}  // namespace
}  // namespace truco
