#include "game/match/search/MatchOdds.h"

#include <gtest/gtest.h>

namespace truco {
namespace {

TEST(MatchOddsTest, EvenAtTheStartAndSymmetric) {
  for (int variant : {1, 2, 3}) {
    for (int bestOf : {1, 3, 5}) {
      const MatchOdds odds(variant, bestOf);
      EXPECT_NEAR(odds.Team1Wins(0, 0, 0, 0), 0.5, 1e-12);
      for (int a = 0; a < 12; ++a) {
        for (int b = 0; b < 12; ++b) {
          EXPECT_NEAR(odds.Team1Wins(a, b, 0, 0) + odds.Team1Wins(b, a, 0, 0), 1, 1e-12);
        }
      }
    }
  }
}

TEST(MatchOddsTest, MorePointsAndGamesAreBetter) {
  const MatchOdds odds(1, 3);
  for (int b = 0; b < 12; ++b) {
    for (int a = 0; a < 11; ++a) {
      EXPECT_LE(odds.Team1Wins(a, b, 0, 0), odds.Team1Wins(a + 1, b, 0, 0) + 1e-12) << a << "-" << b;
    }
  }
  EXPECT_GT(odds.Team1Wins(0, 0, 1, 0), 0.5);
  EXPECT_LT(odds.Team1Wins(0, 0, 0, 1), 0.5);
}

TEST(MatchOddsTest, TheDecidingPointsEndTheMatch) {
  const MatchOdds odds(1, 3);
  EXPECT_EQ(odds.Team1Wins(12, 5, 1, 1), 1);
  EXPECT_EQ(odds.Team1Wins(14, 0, 1, 0), 1);
  EXPECT_EQ(odds.Team1Wins(3, 12, 1, 1), 0);
  // A game won at 1-0 games does not end a best of 3.
  EXPECT_NEAR(odds.Team1Wins(0, 12, 1, 0), 0.5, 1e-12);
  // At the special hand the leader is far ahead: at 11-0 the rivals must
  // win four special hands in a row.
  EXPECT_NEAR(MatchOdds(1, 1).Team1Wins(11, 0, 0, 0), 1 - 1.0 / 16, 1e-12);
}

}  // namespace
}  // namespace truco
