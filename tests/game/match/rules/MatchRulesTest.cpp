/*
 * Checks the scoring rules as plain functions of their arguments, mostly with known inputs and
 * expected results. The cases cover who wins a hand given its trick winners, how a hand's value
 * climbs with the calls, which scores bring the special hand, and who has won a game or a match.
 */
#include "game/match/rules/MatchRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace truco {
namespace {

TEST(MatchRules, HandDecisionTable) {
  struct Case {
    // Winners are team 1 or 2, and 0 is a tie; a hand winner of -1 means more tricks are needed.
    // {1, 2, 0} goes to team 1 for taking the first trick.
    std::vector<int> tricks;
    int winner;
    bool byFirstTrick = false;
  };
  const Case cases[] = {
      {{1, 2, 0}, 1, true},
      {{2, 1, 0}, 2, true},
      {{1, 1}, 1},
      {{2, 2}, 2},
      {{0, 1}, 1},
      {{1, 0}, 1},
      {{0, 0, 2}, 2},
      {{2, 0}, 2},
      {{1, 2, 1}, 1},
      {{2, 1, 2}, 2},
      {{0, 0, 0}, 0},
      {{1}, -1},
      {{0}, -1},
      {{1, 2}, -1},
      {{0, 0}, -1},
  };
  for (const Case& c : cases) {
    HandDecision d = DecideHand(c.tricks);
    EXPECT_EQ(d.winner, c.winner) << ::testing::PrintToString(c.tricks);
    EXPECT_EQ(d.byFirstTrick, c.byFirstTrick) << ::testing::PrintToString(c.tricks);
  }
}

TEST(MatchRules, TrucoValuesClimbPerVariant) {
  for (int modalidade : {PAULISTA_SUJO, PAULISTA_LIMPO, MINEIRO}) {
    std::vector<int> values{BaseHandValue(modalidade)};
    for (int id = 1; id <= 4; ++id) values.push_back(TrucoValueAfter(id, modalidade, values.back()));
    if (modalidade == MINEIRO)
      EXPECT_EQ(values, (std::vector<int>{2, 4, 6, 10, 12}));
    else
      EXPECT_EQ(values, (std::vector<int>{1, 3, 6, 9, 12}));
  }
  // The text index runs one behind the value id: 2 names the nine that TrucoValueAfter gives for
  // id 3, and 4 is past the top.
  EXPECT_EQ(TrucoTextValue(2, PAULISTA_SUJO), "Nove");
  EXPECT_EQ(TrucoTextValue(2, MINEIRO), "Dez");
  EXPECT_EQ(TrucoTextValue(4, MINEIRO), "");
}

TEST(MatchRules, SpecialHandThresholdAndValue) {
  EXPECT_TRUE(MeetsSpecialHandThreshold(11, PAULISTA_SUJO));
  EXPECT_FALSE(MeetsSpecialHandThreshold(10, PAULISTA_LIMPO));
  EXPECT_FALSE(MeetsSpecialHandThreshold(12, PAULISTA_SUJO));
  EXPECT_TRUE(MeetsSpecialHandThreshold(10, MINEIRO));
  EXPECT_TRUE(MeetsSpecialHandThreshold(11, MINEIRO));
  EXPECT_FALSE(MeetsSpecialHandThreshold(9, MINEIRO));
  // One team at the threshold is enough to bar calls.
  EXPECT_FALSE(ScoreAllowsTruco(PAULISTA_SUJO, 11, 3));
  EXPECT_TRUE(ScoreAllowsTruco(PAULISTA_SUJO, 10, 3));
  EXPECT_FALSE(ScoreAllowsTruco(MINEIRO, 4, 10));
  EXPECT_EQ(SpecialHandValue(3, MINEIRO), 4);
  EXPECT_EQ(SpecialHandValue(3, PAULISTA_SUJO), 3);
  EXPECT_EQ(SpecialHandValue(2, MINEIRO), 3);
}

TEST(MatchRules, MatchAndGameWinners) {
  EXPECT_EQ(MatchWinner(std::vector<int>{2}, 1), 2);
  EXPECT_EQ(MatchWinner(std::vector<int>{1, 2}, 3), 0);
  EXPECT_EQ(MatchWinner(std::vector<int>{1, 2, 1}, 3), 1);
  EXPECT_EQ(MatchWinner(std::vector<int>{2, 2}, 3), 2);
  EXPECT_EQ(MatchWinner(std::vector<int>{1, 1, 2, 2}, 5), 0);
  EXPECT_EQ(MatchWinner(std::vector<int>{1, 1, 1}, 4), 0);
  // Twelve is a minimum, not an exact target, so 14 wins.
  EXPECT_EQ(GameWinner(14, 3), 1);
  EXPECT_EQ(GameWinner(11, 12), 2);
  EXPECT_EQ(GameWinner(11, 11), 0);
}

}  // namespace
}  // namespace truco
