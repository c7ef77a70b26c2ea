#include "game/match/TrucoController.h"

#include <gtest/gtest.h>

#include "game/screens/match/ButtonsController.h"
#include "game/screens/match/InterfaceController.h"
#include "game/match/PlayerBehaviour.h"
#include "game/match/SeatSource.h"
#include "tests/game/screens/match/MatchHarness.h"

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
  m.tc().debugState().trucoId = 3;
  m.tc().debugState().tentoPartida = 9;
  m.scene.buttonsController->OnButtonAumentarTruco();
  for (int turn = 0; turn < 3 && m.recorder.handWinners.empty(); ++turn) {
    ASSERT_TRUE(m.RunUntil([&] { return m.LocalTurn() || !m.recorder.handWinners.empty(); }, 600));
    if (m.LocalTurn()) {
      ASSERT_TRUE(m.Tap(m.tc().state().seats[0].pCards[0].GetCardStr()));
    }
  }
  ASSERT_TRUE(m.RunUntil([&] { return !m.recorder.handWinners.empty(); }, 600));
  ASSERT_FALSE(m.recorder.answerValues.empty());
  EXPECT_EQ(m.recorder.answerValues[0], 12);
  EXPECT_EQ(m.recorder.handValues[0], 12);
}

// The seam online play plugs into: a seat whose actions come from elsewhere
// (here answered a few frames after each prompt, as a network command would
// arrive), and the local seat's actions handed out as they are applied.
TEST(MatchFlow, ASeatSourcePlaysItsSeatAndTheLocalActionsAreHandedOut) {
  struct Remote final : SeatSource {
    long pending = 0;
    int prompts = 0;
    void Prompt(TrucoController&, int, long prompt) override {
      pending = prompt;
      prompts++;
    }
  } remote;
  // The deal arrives from outside too: every hand the same turned card.
  struct Dealer final : SeatSource {
    std::vector<int> ordering = MatchHarness::OrderingFor(1, "QUATRO-OUROS", {{"TRES-COPAS", "DOIS-COPAS", "AS-COPAS"},
                                                                             {"SEIS-OUROS", "QUATRO-PAUS", "SETE-PAUS"}});
    int deals = 0;
    void Prompt(TrucoController& tc, int seat, long) override {
      EXPECT_EQ(seat, kChanceSeat);
      DeckOrdering o;
      o.size = std::uint8_t(tc.state().config.DeckSize());
      for (int i = 0; i < o.size; ++i) o.order[i] = std::uint8_t(ordering[i]);
      deals += tc.Submit(TrucoAction::MakeDeal(o));
    }
  } dealer;
  engine::LogCapture log;
  MatchHarness m({1, 1, 1}, 7);
  m.tc().SetSeatSource(2, &remote);
  m.tc().SetSeatSource(kChanceSeat, &dealer);
  std::vector<TrucoAction> sent;
  m.tc().onLocalAction = [&](const TrucoAction& a) { sent.push_back(a); };
  int refusedChecks = 0, waited = 0;
  ASSERT_TRUE(m.RunUntil([&] {
    TrucoController& tc = m.tc();
    if (remote.pending && remote.pending == tc.PromptId() && tc.Awaits(2) && ++waited % 3 == 0) {
      // Seat 1 may not act for seat 2, nor on seat 2's turn: refused, nothing changes.
      const TrucoState before = tc.state();
      if (before.phase == TrucoPhase::Play) {
        EXPECT_FALSE(tc.Submit(TrucoAction::Make(TrucoAction::PlayCard, 1, before.seats[0].pCards[0].idCard)));
        EXPECT_EQ(tc.state(), before);
        refusedChecks++;
      }
      remote.pending = 0;
      EXPECT_TRUE(tc.Submit(tc.state().LegalActions(2).items[0]));
    }
    return tc.matchOver();
  }));
  EXPECT_GT(remote.prompts, 0);
  EXPECT_GT(refusedChecks, 0);
  EXPECT_EQ(dealer.deals, m.tc().handNumber());
  for (const std::string& e : m.recorder.events) {
    if (e.rfind("deal ", 0) == 0) {
      EXPECT_EQ(e, "deal vira=QUATRO-OUROS");
    }
  }
  ASSERT_FALSE(sent.empty());
  for (const TrucoAction& a : sent) EXPECT_EQ(a.seat, 1);
  EXPECT_EQ(engine::Debug::ErrorCount(), 0u);
}

}  // namespace
}  // namespace truco::testing
