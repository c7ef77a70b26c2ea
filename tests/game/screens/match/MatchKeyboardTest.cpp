/*
 * Sends key presses and window close requests to a drawn match and checks what they change: the
 * hand, the truco call, the open panels or the engine's quit flag. Each test builds its own
 * fixture and runs it to the local turn or a ready table before acting, since the same key gives
 * different results at other moments.
 */
#include "game/screens/match/MatchKeyboard.h"

#include <gtest/gtest.h>

#include "game/screens/match/TrucoDebug.h"
#include "tests/game/screens/match/MatchScreenFixture.h"

namespace truco::testing {
namespace {

// Steps one frame after the key, so that whatever handles it per frame has run before the test
// looks. The fixture must be alive, as the event system is reached through its global instance.
void Press(MatchScreenFixture& f, engine::Key key) {
  engine::EventSystem::instance()->PressKey(key);
  f.Frames(1);
}

TEST(MatchKeyboard, DigitsPlayTheHandsCardsAsTheyLieOnlyOnThePlayersTurn) {
  MatchScreenFixture f({.qntPlayers = 1, .seed = 3});
  ASSERT_TRUE(f.RunUntil([&] { return f.TableReady() && !f.HandCards().empty(); }));
  if (!f.LocalTurn()) {
    // Out of turn a key proposes, and the rules refuse.
    Press(f, engine::Key::Digit1);
    EXPECT_EQ(f.HandCards().size(), 3u);
  }
  ASSERT_TRUE(f.RunUntil([&] { return f.LocalTurn() && f.HandCards().size() == 3; }));
  // Copied by value, because the button that holds the card goes away once it is played.
  const Card second = f.HandCards()[1]->GetComponent<CardSettings>()->card;
  Press(f, engine::Key::Digit2);
  f.Frames(2);
  ASSERT_EQ(f.HandCards().size(), 2u);
  for (engine::Object* o : f.HandCards()) EXPECT_FALSE(o->GetComponent<CardSettings>()->card.SameFace(second));
  // The third key finds no third card any more once two are left... after the next turn.
  ASSERT_TRUE(f.RunUntil([&] { return f.LocalTurn() && f.HandCards().size() == 2; }));
  Press(f, engine::Key::Digit3);
  EXPECT_EQ(f.HandCards().size(), 2u);
}

TEST(MatchKeyboard, TCallsTrucoWhenTheRulesAllowIt) {
  MatchScreenFixture f({.qntPlayers = 1, .seed = 3});
  ASSERT_TRUE(f.RunUntil([&] { return f.LocalTurn() && f.tc().LocalPlayerCanTruco(); }));
  Press(f, engine::Key::T);
  EXPECT_FALSE(f.tc().LocalPlayerCanTruco()) << "the call went in";
  // After the call the local seat is no longer being waited on for a card.
  EXPECT_FALSE(f.tc().Awaits(1) && f.tc().state().phase == TrucoPhase::Play);
}

TEST(MatchKeyboard, EscapeClosesTheOpenPanelOrAsksBeforeLeaving) {
  MatchScreenFixture f({.qntPlayers = 2, .seed = 2});
  InterfaceController& ui = f.ui();
  ASSERT_TRUE(f.RunUntil([&] { return f.LocalTurn(); }));
  f.Tap(ui.btnSinais);
  ASSERT_TRUE(ui.panelSinais->activeSelf());
  // One Escape does one thing: it closes the signals panel without also opening the exit question.
  Press(f, engine::Key::Escape);
  EXPECT_FALSE(ui.panelSinais->activeSelf());
  EXPECT_FALSE(ui.panelExitGame->activeSelf());

  Press(f, engine::Key::Escape);
  ASSERT_TRUE(ui.panelExitGame->activeSelf());
  // Keys do not reach the table under the question.
  Press(f, engine::Key::Digit1);
  // All three cards are still there, although it was the local turn when the question opened.
  EXPECT_EQ(f.HandCards().size(), 3u);
  Press(f, engine::Key::Escape);
  EXPECT_FALSE(ui.panelExitGame->activeSelf());
  EXPECT_EQ(f.engine().scenes().GetActiveScene()->name(), "GameScene");
}

TEST(MatchKeyboard, ClosingTheWindowMidMatchAsksFirstAndASecondCloseQuits) {
  MatchScreenFixture f({.qntPlayers = 1, .seed = 4});
  InterfaceController& ui = f.ui();
  ASSERT_TRUE(f.RunUntil([&] { return f.LocalTurn(); }));
  f.engine().RequestClose();
  EXPECT_FALSE(f.engine().quitRequested());
  // The first close is turned into the exit question instead of a quit.
  ASSERT_TRUE(ui.panelExitGame->activeSelf());
  // Staying keeps the game; the next close asks again.
  f.Tap(ui.panelExitGame->Find("btnFicar"));
  EXPECT_FALSE(ui.panelExitGame->activeSelf());
  f.engine().RequestClose();
  EXPECT_FALSE(f.engine().quitRequested());
  // The question is still open from the close just before, so this one is taken as the answer and
  // quits.
  f.engine().RequestClose();
  EXPECT_TRUE(f.engine().quitRequested());
}

TEST(MatchKeyboard, LeavingAfterTheWindowsCloseQuitsTheGame) {
  MatchScreenFixture f({.qntPlayers = 1, .seed = 4});
  ASSERT_TRUE(f.RunUntil([&] { return f.LocalTurn(); }));
  f.engine().RequestClose();
  // The same button reached from the match menu leads to GameMenu; after a window close it ends
  // the program.
  f.Tap(f.ui().panelExitGame->Find("btnSair"));
  EXPECT_TRUE(f.engine().quitRequested());
}

TEST(MatchKeyboard, AFinishedMatchClosesAtOnce) {
  if (TrucoDebug::releaseBuild()) GTEST_SKIP() << "ends the match through the debug overlay";
  MatchScreenFixture f({.qntPlayers = 1, .seed = 5, .debugTools = true});
  ASSERT_TRUE(f.RunUntil([&] { return f.LocalTurn(); }));
  f.Tap(f.view->trucoDebug->autoWin);
  // With autoPlayer off nobody plays the local seat, so the condition itself taps the first card
  // on each local turn until the match is over.
  ASSERT_TRUE(f.RunUntil([&] {
    if (f.LocalTurn() && !f.HandCards().empty()) f.Tap(f.HandCards()[0]);
    return f.tc().matchOver();
  }));
  f.engine().RequestClose();
  EXPECT_TRUE(f.engine().quitRequested());
}

}  // namespace
}  // namespace truco::testing
