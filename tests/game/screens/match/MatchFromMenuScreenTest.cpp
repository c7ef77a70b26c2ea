#include "game/screens/match/MatchView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "game/screens/match/ButtonsController.h"
#include "game/screens/match/CardSettings.h"
#include "game/match/DesafiosController.h"
#include "game/screens/match/InterfaceController.h"
#include "game/screens/match/MatchView.h"
#include "game/match/PlayerBehaviour.h"
#include "game/screens/match/ScenarioController.h"
#include "game/match/TrucoController.h"
#include "game/screens/GameScreens.h"
#include "game/screens/LoadingCurtain.h"
#include "game/state/Prefs.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {

const std::string kPanel = "MenuCanvas/PanelOffline/";

ScreenHarnessOptions GameWithView(std::uint64_t seed) {
  setenv("TRUCO_SCREENSHOT_DIR", TRUCO_MATCH_SCREENSHOT_DIR, 1);
  ScreenHarnessOptions o;
  o.seed = seed;
  return o;
}

// Plays the local seat as a careful person at the table: leads with the
// strongest card, beats the rival's card as cheaply as it can or else throws
// the weakest, accepts a call only with a strong hand, refuses proposals and
// plays every special hand.
bool PlayToTheEnd(ScreenHarness& h, TrucoController& tc, InterfaceController& ui) {
  auto hand = [&] {
    std::vector<std::pair<int, engine::Object*>> cards;
    for (engine::Object* o : ui.canvasPlayerHand->children())
      if (auto* s = o->GetComponent<CardSettings>(); s && !o->IsDestroyed()) cards.push_back({s->card.value, o});
    std::sort(cards.begin(), cards.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return cards;
  };
  return h.StepUntil(
      [&] {
        if (ui.panelEndGame->activeSelf()) return true;
        if (ui.panelOnze->activeSelf() && tc.Awaits(1)) {
          h.Press(ui.panelOnzeButton01->gameObject());
        } else if (ui.panelTrucar->activeSelf()) {
          int strong = 0;
          for (auto& [value, o] : hand()) strong += value >= 12 ? 1 : 0;
          const bool manilha = !hand().empty() && hand().back().first >= 20;
          h.Press((manilha || strong >= 2 ? ui.btnAceitarTruco : ui.btnCorrerTruco)->gameObject());
        } else if (ui.panelTrucarPco->activeSelf()) {
          h.Press(ui.btnNegarTrucoPco->gameObject());
        } else if (tc.Awaits(1) && tc.state().phase == TrucoPhase::Play) {
          auto cards = hand();
          if (cards.empty()) return false;
          engine::Object* choice = cards.front().second;
          if (tc.state().cardWinning.value == 0) choice = cards.back().second;
          else if (tc.state().cardWinning.teamWinning == 2)
            for (auto& [value, o] : cards)
              if (value > tc.state().cardWinning.value) {
                choice = o;
                break;
              }
          h.Tap(choice);
        }
        return false;
      },
      20000);
}

// Presses the setup panel's start button; true once the match screen is up.
bool StartMatch(ScreenHarness& h, TrucoController*& tc, InterfaceController*& ui, MatchView*& view) {
  if (!h.Press(kPanel + "StartGame") || !h.StepUntil([&] { return h.ActiveScreen() == "GameScene"; }, 60))
    return false;
  tc = h.FindComponent<TrucoController>();
  view = h.FindComponent<MatchView>();
  ui = view ? view->scene.interfaceController : nullptr;
  return tc && ui && view;
}

TEST(MatchFromMenu, OneAgainstOneFromTheSetupPanelToTheRewards) {
  ScreenHarness h(GameWithView(11));
  h.Load("GameMenu");
  ASSERT_TRUE(h.Press(kPanel + "Players/Option1"));
  ASSERT_TRUE(h.Press(kPanel + "Rounds/Option1"));
  ASSERT_TRUE(h.Press(kPanel + "Modalidade/Option1"));
  const int coinsBefore = Prefs::GetCreditos();
  const int experienceBefore = Prefs::GetExperience();
  TrucoController* tc = nullptr;
  InterfaceController* ui = nullptr;
  MatchView* view = nullptr;
  ASSERT_TRUE(StartMatch(h, tc, ui, view));
  ASSERT_TRUE(h.StepUntil([&] { return view->tableDressed() && tc->SeatCount() == 2; }, 10));
  EXPECT_EQ(DesafiosController::qntPlayers, 1);

  h.ClearSounds();
  ASSERT_TRUE(PlayToTheEnd(h, *tc, *ui));
  h.Step(2);
  ASSERT_EQ(tc->matchWinner(), 1) << "this seed is a won match";
  EXPECT_TRUE(h.IsShown("txtEndGameWin"));
  EXPECT_FALSE(h.IsShown("txtEndGameLose"));
  const int gold = 50 + tc->GetPcoBonus();
  EXPECT_EQ(ui->txtGoldReward->text, std::to_string(coinsBefore) + " + (" + std::to_string(gold) + ") = " +
                                         std::to_string(coinsBefore + gold) + " moedas.");
  EXPECT_EQ(ui->txtExpReward->text, std::to_string(experienceBefore) + " + (5) = " +
                                        std::to_string(experienceBefore + 5) + " pontos.");
  EXPECT_EQ(Prefs::GetCreditos(), coinsBefore + gold);
  EXPECT_EQ(Prefs::GetExperience(), experienceBefore + 5);
  // The coins are announced over the end panel; continuing uncovers it.
  ASSERT_TRUE(h.IsShown("PrizePopupLayer/PrizePopup"));
  EXPECT_EQ(h.TextOf("PrizePopupLayer/PrizePopup/Panel/Description"), std::to_string(gold) + " MOEDAS");
  EXPECT_FALSE(h.Screenshot("match-coins-popup.png").empty());
  ASSERT_TRUE(h.Press("PrizePopupLayer/PrizePopup/Panel/Continue"));
  EXPECT_FALSE(h.IsShown("PrizePopupLayer/PrizePopup"));
  EXPECT_FALSE(h.Screenshot("match-end-panel.png").empty());
  // The table was heard: cards, clicks, trick results and the seats' voices.
  std::set<std::string> heard;
  for (const std::string& s : h.Sounds()) heard.insert(s);
  for (const char* sound : {"cardPlace", "cardSliding", "clickNormal", "pointWin", "pointLose"})
    EXPECT_TRUE(heard.count(sound)) << sound;
  EXPECT_GT(heard.size(), 5u) << "voice lines among the effects";

  // Leaving from the end panel goes back to the menu.
  ASSERT_TRUE(h.Press("btnSairEndGame"));
  ASSERT_TRUE(h.StepUntil([&] { return h.ActiveScreen() == "GameMenu"; }, 60));
}

TEST(MatchFromMenu, TheMatchIsSeenOnlyWithItsTableDressed) {
  ScreenHarness h(GameWithView(5));
  h.Load("GameMenu");
  TrucoController* tc = nullptr;
  InterfaceController* ui = nullptr;
  MatchView* view = nullptr;
  ASSERT_TRUE(StartMatch(h, tc, ui, view));
  // Until then the loading picture stays over it, at its full bar, and takes the touches.
  ASSERT_TRUE(LoadingCurtain::IsShowing());
  EXPECT_FALSE(view->tableDressed());
  EXPECT_EQ(h.TextOf("LoadingCurtain/txtPercent"), "100%");
  EXPECT_FALSE(h.Press(ui->btnTrucar->gameObject()));
  ASSERT_TRUE(h.StepUntil([&] { return !LoadingCurtain::IsShowing(); }, LoadingCurtain::kMaxSeconds));
  EXPECT_TRUE(view->tableDressed());
  EXPECT_EQ(tc->SeatCount(), 2);
  auto* felt = view->scenarioController->gameObject()->GetComponent<engine::Image>();
  ASSERT_NE(felt, nullptr);
  EXPECT_NE(felt->sprite, nullptr) << "the first frame seen shows the table";
  // Well before the deal ends: the cover costs the player no time at the table.
  EXPECT_LT(h.engine().time().time - h.engine().time().levelLoadTime, 0.5);
}

}  // namespace
}  // namespace truco
