#include "game/match/TrucoController.h"

#include <gtest/gtest.h>

#include "game/match/ButtonsController.h"
#include "game/match/InterfaceController.h"
#include "game/match/PlayerBehaviour.h"
#include "tests/game/match/MatchHarness.h"

namespace truco::testing {
namespace {

TEST(MatchFlow, WholeMatchRunsToTheEnd) {
  engine::LogCapture log;
  MatchHarness m({1, 1, 1});
  ASSERT_TRUE(m.RunToEnd());
  EXPECT_GE(m.recorder.handWinners.size(), 1u);
  EXPECT_EQ(engine::Debug::ErrorCount(), 0u);
}

// A raise at level 3 is never offered, but one that arrives anyway (as a
// network command could) counts as the accept it holds: the hand goes on.
TEST(MatchFlow, ARaiseAtDozeStillLetsTheHandGoOn) {
  MatchHarness m({1, 1, 1}, 1, /*autoPlayer=*/false);
  m.ScriptBots({{"TRUCO"}});
  ASSERT_TRUE(m.RunUntil([&] { return m.scene.interfaceController->panelTrucar->activeSelf(); }));
  // As if Truco, Seis and Nove had been accepted and Doze called.
  m.tc().trucoId = 3;
  m.tc().tentoPartida = 9;
  m.tc().Seat(1)->AnswerTruco(ButtonsController::Rise);
  for (int turn = 0; turn < 3 && m.recorder.handWinners.empty(); ++turn) {
    ASSERT_TRUE(m.RunUntil([&] { return m.LocalTurn() || !m.recorder.handWinners.empty(); }, 600));
    if (m.LocalTurn()) {
      ASSERT_TRUE(m.Tap(m.tc().Seat(1)->pCards[0].GetCardStr()));
    }
  }
  ASSERT_TRUE(m.RunUntil([&] { return !m.recorder.handWinners.empty(); }, 600));
  ASSERT_FALSE(m.recorder.answerValues.empty());
  EXPECT_EQ(m.recorder.answerValues[0], 12);
  EXPECT_EQ(m.recorder.handValues[0], 12);
}

}  // namespace
}  // namespace truco::testing
