/*
 * Checks the scoring rules as plain functions, without a table or a deck: who takes a hand from
 * its tricks, what a hand is worth after raises, when the special hand applies, and who wins a
 * game and a match. Tricks and games go in as lists of team numbers in the order they were played,
 * and a 0 in a trick list is a tie. The cases share no state.
 */
#include "game/match/MatchRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace truco {
namespace {

TEST(MatchRules, HandDecisionTable) {
  struct Case {
    std::vector<int> tricks;
    // 1 or 2 is the winning team, 0 a hand nobody won and -1 one still open. With {1, 2, 0} the
    // tied third trick leaves the hand to the winner of the first; with {0, 1} the first trick won
    // after a tie decides.
    int winner;
    std::string_view message;
  };
  const Case cases[] = {
      {{1, 2, 0}, 1, "Você venceu a mão!"},
      {{2, 1, 0}, 2, "Time rival venceu a mão!"},
      {{1, 1}, 1, "Seu time venceu a mão!"},
      {{2, 2}, 2, "Time rival venceu a mão!"},
      {{0, 1}, 1, "Seu time venceu a mão!"},
      {{1, 0}, 1, "Seu time venceu a mão!"},
      {{0, 0, 2}, 2, "Time rival venceu a mão!"},
      {{2, 0}, 2, "Time rival venceu a mão!"},
      {{1, 2, 1}, 1, "Seu time venceu a mão!"},
      {{2, 1, 2}, 2, "Time rival venceu a mão!"},
      {{0, 0, 0}, 0, "Empate, ninguém ganhou."},
      {{1}, -1, ""},
      {{0}, -1, ""},
      {{1, 2}, -1, ""},
      {{0, 0}, -1, ""},
  };
  for (const Case& c : cases) {
    HandDecision d = DecideHand(c.tricks);
    EXPECT_EQ(d.winner, c.winner) << ::testing::PrintToString(c.tricks);
    EXPECT_EQ(d.message, c.message) << ::testing::PrintToString(c.tricks);
  }
  // The first-trick rule gives team 2 the tie sound; three ties are silent.
  EXPECT_EQ(DecideHand(std::vector<int>{2, 1, 0}).sound, pointEmpate);
  EXPECT_EQ(DecideHand(std::vector<int>{2, 2}).sound, pointLose);
  EXPECT_FALSE(DecideHand(std::vector<int>{0, 0, 0}).hasSound);
}

TEST(MatchRules, TrucoValuesClimbPerVariant) {
  for (int modalidade : {kPaulistaSujo, kPaulistaLimpo, kMineiro}) {
    std::vector<int> values{BaseHandValue(modalidade)};
    for (int id = 1; id <= 4; ++id) values.push_back(TrucoValueAfter(id, modalidade, values.back()));
    if (modalidade == kMineiro)
      EXPECT_EQ(values, (std::vector<int>{2, 4, 6, 10, 12}));
    else
      EXPECT_EQ(values, (std::vector<int>{1, 3, 6, 9, 12}));
  }
  // The text belongs to the next call: id 2 is worth 6 by the list above, and its text is Nove,
  // the value of id 3. Id 4 is already at 12, so its text is empty.
  EXPECT_EQ(TrucoTextValue(2, kPaulistaSujo), "Nove");
  EXPECT_EQ(TrucoTextValue(2, kMineiro), "Dez");
  EXPECT_EQ(TrucoTextValue(4, kMineiro), "");
}

TEST(MatchRules, SpecialHandThresholdAndValue) {
  // Paulista meets the threshold at 11 but not at 10 or 12; Mineiro meets it at 10 and 11.
  EXPECT_TRUE(MeetsSpecialHandThreshold(11, kPaulistaSujo));
  EXPECT_FALSE(MeetsSpecialHandThreshold(10, kPaulistaLimpo));
  EXPECT_FALSE(MeetsSpecialHandThreshold(12, kPaulistaSujo));
  EXPECT_TRUE(MeetsSpecialHandThreshold(10, kMineiro));
  EXPECT_TRUE(MeetsSpecialHandThreshold(11, kMineiro));
  EXPECT_FALSE(MeetsSpecialHandThreshold(9, kMineiro));
  EXPECT_FALSE(ScoreAllowsTruco(kPaulistaSujo, 11, 3));
  EXPECT_TRUE(ScoreAllowsTruco(kPaulistaSujo, 10, 3));
  EXPECT_FALSE(ScoreAllowsTruco(kMineiro, 4, 10));
  EXPECT_EQ(SpecialHandValue(3, kMineiro), 4);
  EXPECT_EQ(SpecialHandValue(3, kPaulistaSujo), 3);
  EXPECT_EQ(SpecialHandValue(2, kMineiro), 3);
}

TEST(MatchRules, MatchAndGameWinners) {
  EXPECT_EQ(MatchWinner(std::vector<int>{2}, 1), 2);
  EXPECT_EQ(MatchWinner(std::vector<int>{1, 2}, 3), 0);
  EXPECT_EQ(MatchWinner(std::vector<int>{1, 2, 1}, 3), 1);
  EXPECT_EQ(MatchWinner(std::vector<int>{2, 2}, 3), 2);
  EXPECT_EQ(MatchWinner(std::vector<int>{1, 1, 2, 2}, 5), 0);
  EXPECT_EQ(MatchWinner(std::vector<int>{1, 1, 1}, 4), 0);
  // A game takes 12 points, and going past them, as with 14, wins as well.
  EXPECT_EQ(GameWinner(14, 3), 1);
  EXPECT_EQ(GameWinner(11, 12), 2);
  EXPECT_EQ(GameWinner(11, 11), 0);
}

}  // namespace
}  // namespace truco
