/*
 * Plays the cup panel through its stages of start, settings, league and reward without running a
 * match. The screen load is replaced by one that records the name, a win is written to the
 * preferences, and opening the panel again makes it take in the result. The other pairs are
 * decided by a seeded coin, so a run can be repeated.
 */
#include "game/screens/cup/WorldCupController.h"

#include <gtest/gtest.h>

#include <random>

#include "game/match/DesafiosController.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {

class WorldCupPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h_.Load("GameMenu");
    // The menu's own cup flips the engine's coin; this one flips a seeded one.
    if (engine::Object* menuCup = h_.Find("MenuCanvas/Cup")) engine::Object::DestroyImmediate(menuCup);
    // The menu's own cup was removed at once, because both would answer to the path
    // MenuCanvas/Cup.
    cup_ = WorldCupController::Build(h_.Find("MenuCanvas"), [this] { return static_cast<int>(coin_() & 1u); });
    cup_->loadScreen = [this](const std::string& screen) { loaded_ = screen; };
    cup_->Open();
    h_.Step();
  }
  // The campaign setting is static and would carry over into later tests.
  void TearDown() override { DesafiosController::campanha = 0; }

  bool Shown(const std::string& path) {
    engine::Object* o = h_.Find("MenuCanvas/Cup/" + path);
    return o && o->activeInHierarchy();
  }
  // The match end and the return to the menu, as a cup match ends.
  void PlayMatch(bool won) {
    ASSERT_TRUE(h_.Press("MenuCanvas/Cup/League/StartGame"));
    EXPECT_EQ(loaded_, "GameScene");
    EXPECT_EQ(DesafiosController::qntPlayers, 2);
    EXPECT_EQ(DesafiosController::melhorDe, 3);
    EXPECT_EQ(DesafiosController::campanha, 2);
    // A defeat writes nothing. A loss after an earlier win therefore relies on Open having used up
    // the saved win.
    if (won) Prefs::SetVenceuCopa(true);
    cup_->Open();
    h_.Step();
  }
  int LitTeams() {
    int lit = 0;
    // Teams still in the cup have the lit colour, so the count gives the size of the current
    // round.
    for (engine::Image* team : cup_->teams) lit += team->color == cup_->clrOn ? 1 : 0;
    return lit;
  }

  ScreenHarness h_;
  std::mt19937 coin_{11};
  WorldCupController* cup_ = nullptr;
  std::string loaded_;
};

TEST_F(WorldCupPanelTest, TheVariantCyclesWithItsTextsAndTheCupIsWonRoundByRound) {
  EXPECT_TRUE(Shown("Start"));
  ASSERT_TRUE(h_.Press("MenuCanvas/Cup/Start/StartCup"));
  EXPECT_TRUE(Shown("Settings"));
  // Three variants in a ring: four presses pass through all of them and stop one beyond the
  // starting text, at the clean deck, which is modalidade 2 in the matches.
  const char* texts[] = {"TRUCO PAULISTA\nBARALHO LIMPO", "TRUCO\nMINEIRO", "TRUCO PAULISTA\nBARALHO SUJO",
                         "TRUCO PAULISTA\nBARALHO LIMPO"};
  EXPECT_EQ(cup_->txtModalidade->text, "TRUCO PAULISTA\nBARALHO SUJO");
  for (const char* text : texts) {
    ASSERT_TRUE(h_.Press("MenuCanvas/Cup/Settings/Modalidade"));
    EXPECT_EQ(cup_->txtModalidade->text, text);
  }
  ASSERT_TRUE(h_.Press("MenuCanvas/Cup/Settings/Confirm"));
  EXPECT_TRUE(Shown("League/StartGame"));
  EXPECT_EQ(LitTeams(), 16);
  // Each win halves the sixteen teams, so four wins leave one. The player's team is the first and
  // stays lit throughout.
  const int lit[] = {8, 4, 2, 1};
  for (int n : lit) {
    PlayMatch(true);
    EXPECT_EQ(DesafiosController::modalidade, 2);
    EXPECT_EQ(LitTeams(), n);
    EXPECT_EQ(cup_->teams[0]->color, cup_->clrOn);
  }
  EXPECT_FALSE(Shown("League/StartGame"));
  EXPECT_TRUE(Shown("League/Reward"));
  EXPECT_FALSE(Shown("League/Reset"));
  ASSERT_TRUE(h_.Press("MenuCanvas/Cup/League/Reward"));
  EXPECT_TRUE(Shown("Reward/Get"));
}

TEST_F(WorldCupPanelTest, ALostMatchPlaysTheCupOutAndOffersANewOne) {
  ASSERT_TRUE(h_.Press("MenuCanvas/Cup/Start/StartCup"));
  ASSERT_TRUE(h_.Press("MenuCanvas/Cup/Settings/Confirm"));
  PlayMatch(true);
  PlayMatch(false);  // out in the quarter-finals
  EXPECT_EQ(Prefs::GetRound(), CupBracket::kOver);
  // After the defeat the remaining rounds are decided by the coin, so one winner is lit, and it is
  // not the player.
  EXPECT_EQ(LitTeams(), 1);
  EXPECT_NE(cup_->teams[0]->color, cup_->clrOn);
  EXPECT_TRUE(Shown("League/Reset"));
  EXPECT_FALSE(Shown("League/Reward"));
  ASSERT_TRUE(h_.Press("MenuCanvas/Cup/League/Reset"));
  EXPECT_TRUE(Shown("Start"));
  EXPECT_EQ(Prefs::GetRound(), 0);
}

}  // namespace
}  // namespace truco
