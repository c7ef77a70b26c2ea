/*
 * Drives the application's own screens through a whole match without a player and checks the
 * result line, the stored rewards and the texts of the end panel against each other. Each seed
 * gets its own harness, and the checks follow whichever side won, so they hold for a win and a
 * loss alike. Options no match can use are tested separately, through the validator alone.
 */
#include "game/screens/AutoplayRun.h"

#include <gtest/gtest.h>

#include <regex>

#include "game/economy/Itens.h"
#include "game/economy/MatchRewards.h"
#include "game/match/DesafiosController.h"
#include "game/screens/GameScreens.h"
#include "game/state/Prefs.h"
#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {

class AutoplayTest : public ::testing::Test {
 protected:
  // These settings are static and outlive a test: the match below leaves qntPlayers at 2, which
  // the next test would otherwise inherit.
  void TearDown() override {
    DesafiosController::qntPlayers = 3;
    DesafiosController::melhorDe = 3;
    DesafiosController::modalidade = 1;
  }
};

TEST_F(AutoplayTest, RefusesSettingsNoMatchCanUse) {
  struct Case {
    AutoplayOptions options;
    const char* mentions;
  };
  const Case cases[] = {{{.players = 4}, "--players"}, {{.variant = 0}, "--variant"}, {{.bestOf = 2}, "--best-of"}};
  // Each row sets one bad option, and the message has to name the flag that sets it.
  for (const Case& c : cases) EXPECT_NE(AutoplayRun::Validate(c.options).find(c.mentions), std::string::npos);
}

// A whole match from the start of the application: menu, setup panel,
// loading screen, match screen and end panel, and what the store keeps.
TEST_F(AutoplayTest, PlaysOneMatchThroughTheScreensAndPaysAWin) {
  for (std::uint64_t seed : {1u, 2u, 5u}) {
    ScreenHarnessOptions ho;
    ho.seed = seed;
    ScreenHarness h(ho);
    AutoplayResult r = AutoplayRun::Play(h.engine(), *h.screens(), {.players = 2, .variant = 1, .bestOf = 1});
    ASSERT_TRUE(r.finished) << r.error;
    SCOPED_TRACE(r.Line());
    EXPECT_TRUE(std::regex_match(r.Line(), std::regex("result=(win|lose) games=[0-9]-[0-9] coins_before=-?[0-9]+ "
                                                      "coins_after=-?[0-9]+ experience_before=[0-9]+ "
                                                      "experience_after=[0-9]+")));
    EXPECT_EQ(DesafiosController::qntPlayers, 2);
    EXPECT_EQ(r.gamesWon + r.gamesLost, 1);
    EXPECT_EQ(r.won, r.gamesWon == 1);
    // One for every seed, so a harness must not carry over the matches of the one before.
    EXPECT_EQ(MatchRewards::FinishedMatches(), 1);
    // A win pays 50 plus the item bonus of both avatars; bonuses of 10 and 20 would make it 80.
    // The stored avatar numbers are one below the item ids, hence the + 1.
    const int bonus = 50 + Itens::GetPcoDefinition(Prefs::GetAvatar() + 1).bonus +
                      Itens::GetPcoDefinition(Prefs::GetAvatarById(2) + 1).bonus;
    EXPECT_EQ(r.coinsAfter - r.coinsBefore, r.won ? bonus : 0);
    EXPECT_EQ(r.experienceAfter - r.experienceBefore, r.won ? 5 : 0);
    EXPECT_EQ(Prefs::GetScore(), r.won ? 5 : 0);
    EXPECT_EQ(h.IsShown("txtGoldReward"), r.won);
    if (r.won) {
      EXPECT_EQ(h.TextOf("txtGoldReward"), std::to_string(r.coinsBefore) + " + (" + std::to_string(bonus) +
                                                ") = " + std::to_string(r.coinsAfter) + " moedas.");
      EXPECT_EQ(h.TextOf("txtExpReward"), "0 + (5) = 5 pontos.");
    }
    if (seed == 1) {
      std::string error;
      EXPECT_FALSE(h.Screenshot("autoplay-end-2x2.png", &error).empty()) << error;
    }
  }
}

}  // namespace
}  // namespace truco
