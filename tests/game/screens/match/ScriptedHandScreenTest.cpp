/*
 * Plays whole truco hands on a simulated match screen and checks what the recorder, the match
 * state and the widgets hold afterwards. OrderingFor builds a deck that deals the named cards,
 * ScriptBots queues the bots' plays and answers, and PlayHands drives the local seat until the
 * hand is over. Tests about a single decision use RunUntil to reach it and press the button
 * themselves. Special hands are reached by setting the score with DebugScore, which comes only
 * after the players exist.
 */
#include "game/match/TrucoController.h"

#include <gtest/gtest.h>

#include "game/screens/match/BalloonController.h"
#include "game/screens/match/SeatView.h"
#include "platform/engine/ui/Text.h"
#include "tests/game/screens/match/MatchHarness.h"

namespace truco::testing {
namespace {

// The scripted hands played on the match screen through taps and presses:
// what the screen says and which controls it takes. The rules of the same
// hands are tested on the state alone (TrucoStateTest).

// One-against-one hands in Paulista with a QUATRO turned (CINCO are the
// manilhas, none dealt). Seat 2 leads the first hand of a match.
struct HandCase {
  // Names the row in failure output through SCOPED_TRACE; a number is the team that takes a trick,
  // "tie" a drawn one.
  const char* name;
  std::vector<std::string> local, bot;  // dealt cards
  // Consumed in order. An entry may be a command instead of a card: COBRIR covers the card named
  // after it, so the "cover" row has four entries for three cards.
  std::deque<std::string> localPlays, botPlays;
  // Winning team of each trick, 0 for a tie. It is shorter than three when the hand is decided
  // early: in "tie,1" the second trick settles it, so the third cards stay unplayed.
  std::vector<int> tricks;
  // 1 or 2 for the team, 0 when all three tricks tie and nobody scores.
  int winner;
  const char* message;
};

// Each row is a different way to decide a hand. A tied trick is settled by the others: in
// "1,2,tie" the first trick decides, in "tie,1" the second, in "tie,tie,2" the third.
TEST(ScriptedHands, EachDecisionRowIsAnnounced) {
  const HandCase cases[] = {
      {"1,2,tie", {"TRES-COPAS", "SETE-ESPADAS", "AS-ESPADAS"}, {"SEIS-OUROS", "REIS-PAUS", "AS-COPAS"},
       {"TRES-COPAS", "SETE-ESPADAS", "AS-ESPADAS"}, {"SEIS-OUROS", "REIS-PAUS", "AS-COPAS"},
       {1, 2, 0}, 1, "Você venceu a mão!"},
      {"2,1,tie", {"SEIS-OUROS", "REIS-PAUS", "AS-COPAS"}, {"TRES-COPAS", "SETE-ESPADAS", "AS-ESPADAS"},
       {"SEIS-OUROS", "REIS-PAUS", "AS-COPAS"}, {"TRES-COPAS", "SETE-ESPADAS", "AS-ESPADAS"},
       {2, 1, 0}, 2, "Time rival venceu a mão!"},
      {"tie,1", {"REIS-COPAS", "TRES-OUROS", "SETE-COPAS"}, {"REIS-OUROS", "SEIS-PAUS", "SETE-PAUS"},
       {"REIS-COPAS", "TRES-OUROS"}, {"REIS-OUROS", "SEIS-PAUS"}, {0, 1}, 1, "Seu time venceu a mão!"},
      {"tie,tie,2", {"REIS-COPAS", "DAMA-COPAS", "SEIS-COPAS"}, {"REIS-OUROS", "DAMA-OUROS", "TRES-PAUS"},
       {"REIS-COPAS", "DAMA-COPAS", "SEIS-COPAS"}, {"REIS-OUROS", "DAMA-OUROS", "TRES-PAUS"},
       {0, 0, 2}, 2, "Time rival venceu a mão!"},
      {"tie,tie,tie", {"REIS-COPAS", "DAMA-COPAS", "AS-COPAS"}, {"REIS-OUROS", "DAMA-OUROS", "AS-OUROS"},
       {"REIS-COPAS", "DAMA-COPAS", "AS-COPAS"}, {"REIS-OUROS", "DAMA-OUROS", "AS-OUROS"},
       {0, 0, 0}, 0, "Empate, ninguém ganhou."},
      {"1,1", {"TRES-COPAS", "DOIS-COPAS", "QUATRO-PAUS"}, {"SEIS-OUROS", "SETE-PAUS", "REIS-ESPADAS"},
       {"TRES-COPAS", "DOIS-COPAS"}, {"SEIS-OUROS", "SETE-PAUS"}, {1, 1}, 1, "Seu time venceu a mão!"},
      // Seat 1 covers its DOIS in the second trick: it counts 0 and a QUATRO takes the trick.
      {"cover", {"TRES-COPAS", "DOIS-COPAS", "AS-COPAS"}, {"SEIS-OUROS", "QUATRO-PAUS", "SETE-PAUS"},
       {"TRES-COPAS", "COBRIR", "DOIS-COPAS", "AS-COPAS"}, {"SEIS-OUROS", "QUATRO-PAUS", "SETE-PAUS"},
       {1, 2, 1}, 1, "Seu time venceu a mão!"},
  };
  // Each row gets its own harness, so every one starts as the first hand of a match with seat 2
  // leading. A failed ASSERT leaves the whole test and skips the later rows, while a failed EXPECT
  // lets them run.
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;
    auto ordering = MatchHarness::OrderingFor(1, "QUATRO-OUROS", {c.local, c.bot});
    // Stops here when no deck order gives these hands, since the scripted plays name cards that
    // must have been dealt.
    ASSERT_FALSE(ordering.empty());
    MatchHarness m({1, 1, 1}, 3, false, true, {ordering});
    m.ScriptBots({c.botPlays});
    ASSERT_TRUE(m.PlayHands(1, c.localPlays));
    EXPECT_EQ(m.recorder.tricks, c.tricks);
    ASSERT_EQ(m.recorder.handWinners.size(), 1u);
    EXPECT_EQ(m.recorder.handWinners[0], c.winner);
    EXPECT_EQ(m.scene.interfaceController->notificationText(), c.message);
    EXPECT_EQ(engine::Debug::ErrorCount(), 0u);
  }
}

// The recorder marks a covered card with a trailing asterisk. Seat 2 leads the first trick and
// seat 1 wins it, so seat 1 leads the second: plays[0] and plays[1] are SEIS-OUROS and TRES-COPAS,
// and plays[2] is the covered DOIS.
TEST(ScriptedHands, CoveredCardLiesFaceDownAndCountsNothing) {
  auto ordering = MatchHarness::OrderingFor(1, "QUATRO-OUROS",
                                            {{"TRES-COPAS", "DOIS-COPAS", "AS-COPAS"},
                                             {"SEIS-OUROS", "QUATRO-PAUS", "SETE-PAUS"}});
  MatchHarness m({1, 1, 1}, 3, false, true, {ordering});
  m.ScriptBots({{"SEIS-OUROS", "QUATRO-PAUS", "SETE-PAUS"}});
  // Cover is refused in the first trick: the press changes nothing.
  ASSERT_TRUE(m.RunUntil([&] { return m.LocalTurn(); }));
  // Seat 2 has already led here, but the first trick is still open.
  m.scene.interfaceController->btnCobrir->Press();
  EXPECT_FALSE(m.scene.buttonsController->playerCobrindo);
  ASSERT_TRUE(m.PlayHands(1, {"TRES-COPAS", "COBRIR", "DOIS-COPAS", "AS-COPAS"}));
  EXPECT_EQ(m.recorder.plays[2], "DOIS-COPAS*");
  EXPECT_EQ(m.recorder.plays[3], "QUATRO-PAUS");
}

// Each team calls on its own turn, the local seat with the truco button:
// Truco (bot), Seis (local), Nove (bot), Doze (local).
void RunTrucoLadder(int modalidade, std::vector<int> expected, std::vector<std::string> calls) {
  auto ordering = MatchHarness::OrderingFor(modalidade, "QUATRO-OUROS",
                                            {{"TRES-COPAS", "SEIS-COPAS", "AS-COPAS"},
                                             {"SEIS-OUROS", "REIS-PAUS", "QUATRO-ESPADAS"}});
  MatchHarness m({1, 1, modalidade}, 3, false, true, {ordering});
  // The bot's TRUCO comes before its first lead, and its second before its third card, which it
  // leads because REIS-PAUS beat SEIS-COPAS. The second list holds its answers to the local calls,
  // 1 meaning accept.
  m.ScriptBots({{"TRUCO", "SEIS-OUROS", "REIS-PAUS", "TRUCO", "QUATRO-ESPADAS"}}, {{1, 1}});
  ASSERT_TRUE(m.PlayHands(1, {"TRUCO", "TRES-COPAS", "SEIS-COPAS", "TRUCO", "AS-COPAS"}, {1, 1}));
  EXPECT_EQ(m.recorder.answerValues, expected);
  EXPECT_EQ(m.recorder.calls, calls);
  EXPECT_EQ(m.recorder.tricks, (std::vector<int>{1, 2, 1}));
  ASSERT_EQ(m.recorder.handValues.size(), 1u);
  // All four calls were accepted, so the hand is worth the top step, not the value it was dealt
  // with.
  EXPECT_EQ(m.recorder.handValues[0], 12);
  EXPECT_EQ(m.recorder.handWinners[0], 1);
}

// In Paulista each accepted call adds three, from 3 up to 12.
TEST(ScriptedHands, TrucoLadderPaulista) {
  RunTrucoLadder(1, {3, 6, 9, 12}, {"Truco", "Seis", "Nove", "Doze"});
}

// Running pays the value agreed before the refused raise. The bot's Truco stands at 3, the local
// raise to Seis asks for 6, the bot runs, and team 1 scores 3.
TEST(ScriptedHands, RunningFromSeisGivesThree) {
  auto ordering = MatchHarness::OrderingFor(1, "QUATRO-OUROS",
                                            {{"TRES-COPAS", "SEIS-COPAS", "AS-COPAS"},
                                             {"SEIS-OUROS", "REIS-PAUS", "QUATRO-ESPADAS"}});
  MatchHarness m({1, 1, 1}, 3, false, true, {ordering});
  // Answer 0 is running, 1 accepting and 2 raising; the bot's single 0 meets the local raise.
  m.ScriptBots({{"TRUCO"}}, {{0}});
  engine::LogCapture log;
  ASSERT_TRUE(m.PlayHands(1, {}, {2}));  // the local player raises to Seis, the bot runs
  EXPECT_EQ(m.recorder.calls, (std::vector<std::string>{"Truco", "Seis"}));
  ASSERT_EQ(m.recorder.handWinners.size(), 1u);
  EXPECT_EQ(m.recorder.handWinners[0], 1);
  EXPECT_EQ(m.recorder.handValues[0], 3);
  EXPECT_TRUE(log.Contains("Eu retruco e peço Seis") || log.Contains("TrucoRise="));
}

// The right to raise passes to the other team after each call. The first press takes the hand to 3
// once the bot accepts; the second must leave both the value and trucoId as they were.
TEST(ScriptedHands, SameTeamCannotCallTwice) {
  auto ordering = MatchHarness::OrderingFor(1, "QUATRO-OUROS",
                                            {{"TRES-COPAS", "SEIS-COPAS", "AS-COPAS"},
                                             {"SEIS-OUROS", "REIS-PAUS", "QUATRO-ESPADAS"}});
  MatchHarness m({1, 1, 1}, 3, false, true, {ordering});
  m.ScriptBots({{"SEIS-OUROS", "REIS-PAUS", "QUATRO-ESPADAS"}}, {{1}});
  ASSERT_TRUE(m.PlayHands(0, {}));
  ASSERT_TRUE(m.RunUntil([&] { return m.LocalTurn(); }));
  engine::LogCapture log;
  m.scene.interfaceController->btnTrucar->Press();
  ASSERT_TRUE(m.RunUntil([&] { return m.LocalTurn(); }));
  EXPECT_EQ(m.tc().state().tentoPartida, 3);
  m.scene.interfaceController->btnTrucar->Press();  // team 1 made the last call
  EXPECT_TRUE(log.Contains("Não pode trucar"));
  EXPECT_EQ(m.tc().state().trucoId, 1);
}

TEST(ScriptedHands, PartnerLeavesTheAnswerToThePersonAndProposesCalls) {
  // 2x2: seat 2 calls, the partner (seat 3) answers 0 at once and the local
  // accept decides; then the partner proposes a call, which the local refuses.
  auto ordering = MatchHarness::OrderingFor(1, "QUATRO-OUROS",
                                            {{"TRES-COPAS", "SEIS-COPAS", "AS-COPAS"},
                                             {"SEIS-OUROS", "REIS-PAUS", "DOIS-ESPADAS"},
                                             {"TRES-ESPADAS", "SETE-COPAS", "AS-PAUS"},
                                             {"SEIS-PAUS", "REIS-OUROS", "DAMA-PAUS"}});
  MatchHarness m({2, 1, 1}, 5, false, true, {ordering});
  // One list per bot in seat order: seats 2, 3 and 4. Seat 3 is the local player's partner.
  m.ScriptBots({{"TRUCO", "SEIS-OUROS"}, {"TRUCO", "SETE-COPAS"}, {"SEIS-PAUS"}});
  engine::LogCapture log;
  auto& ui = *m.scene.interfaceController;
  ASSERT_TRUE(m.RunUntil([&] { return ui.panelTrucar->activeSelf(); }));
  ui.btnAceitarTruco->Press();
  ASSERT_TRUE(m.RunUntil([&] { return ui.panelTrucarPco->activeSelf(); }));
  // The partner's 0 does not run from the hand, as a rival's 0 would: the value still reaches 3
  // through the local accept.
  EXPECT_TRUE(log.Contains("bot answer truco=0 player=" + m.tc().players[2]->internalName));
  EXPECT_EQ(m.tc().state().tentoPartida, 3);
  EXPECT_EQ(SeatView::Of(m.tc().players[2])->ballonController->text(), "Vamos Trucar?");
  ui.btnNegarTrucoPco->Press();
  EXPECT_EQ(SeatView::Of(m.tc().players[0])->ballonController->text(), "Vamos com calma...");
  // With seat 2 leading, three plays cover seats 2, 3 and 4, so this is met before the local seat
  // has to play.
  ASSERT_TRUE(m.RunUntil([&] { return m.recorder.plays.size() >= 3; }));
  EXPECT_EQ(m.recorder.plays[1], "SETE-COPAS");
  // A proposal refused inside the team never becomes a call, so team 2's Truco is still the last
  // one.
  EXPECT_EQ(m.tc().state().trucoTeam, 2);
}

// With only the local team at 11, it first chooses whether to play. Accepting starts play at 3
// points, with truco closed for the hand.
TEST(SpecialHand, PlayedByTheLocalTeamIsWorthThree) {
  MatchHarness m({1, 1, 1}, 11, false);
  // The players are created after the match starts, so the score is set once they are there.
  ASSERT_TRUE(m.RunUntil([&] { return !m.tc().players.empty(); }));
  m.tc().DebugScore(11, 0);
  auto& ui = *m.scene.interfaceController;
  ASSERT_TRUE(m.RunUntil([&] { return ui.panelOnze->activeSelf(); }));
  EXPECT_EQ(ui.txtMaoDezOnze->text, "MAO DE ONZE");
  EXPECT_TRUE(ui.panelOnzeVira->activeSelf());
  EXPECT_EQ(ui.txtTrucar->text, "---");
  ui.panelOnzeButton01->Press();
  ASSERT_TRUE(m.RunUntil([&] { return m.tc().state().phase == TrucoPhase::Play; }));
  EXPECT_EQ(m.tc().state().tentoPartida, 3);
  EXPECT_FALSE(m.tc().LocalPlayerCanTruco());
}

// Mineiro asks the same question at 10 points instead of 11. With no turned card in this mode, the
// panel's slot for it stays hidden.
TEST(SpecialHand, MineiroHandOfTenHasNoTurnedCard) {
  MatchHarness m({1, 1, 3}, 11, false);
  ASSERT_TRUE(m.RunUntil([&] { return !m.tc().players.empty(); }));
  m.tc().DebugScore(10, 0);
  auto& ui = *m.scene.interfaceController;
  ASSERT_TRUE(m.RunUntil([&] { return ui.panelOnze->activeSelf(); }));
  EXPECT_EQ(ui.txtMaoDezOnze->text, "MAO DE DEZ");
  EXPECT_FALSE(ui.panelOnzeVira->activeSelf());
  ui.panelOnzeButton02->Press();  // refused: the rivals score Mineiro's base value
  ASSERT_TRUE(m.RunUntil([&] { return !m.recorder.handWinners.empty(); }));
  EXPECT_EQ(m.recorder.handWinners[0], 2);
  // Refusing gives the rivals 2 here, against the 1 scored in Paulista.
  EXPECT_EQ(m.tc().state().time02Point, 2);
}

// Seats 2 and 4 hold two SEIS, two REIS, a DAMA and DOIS-ESPADAS, the single strong card.
TEST(SpecialHand, RivalPairWithOneGoodCardRefuses) {
  // 2x2: team 2 at 11 holds one card >= 12 in total, so it refuses and team 1 scores 1.
  auto ordering = MatchHarness::OrderingFor(1, "QUATRO-OUROS",
                                            {{"TRES-COPAS", "SEIS-COPAS", "AS-COPAS"},
                                             {"SEIS-OUROS", "REIS-PAUS", "DOIS-ESPADAS"},
                                             {"TRES-ESPADAS", "SETE-COPAS", "AS-PAUS"},
                                             {"SEIS-PAUS", "REIS-OUROS", "DAMA-PAUS"}});
  MatchHarness m({2, 1, 1}, 11, false, true, {ordering});
  ASSERT_TRUE(m.RunUntil([&] { return !m.tc().players.empty(); }));
  m.tc().DebugScore(0, 11);
  ASSERT_TRUE(m.RunUntil([&] { return !m.recorder.handWinners.empty(); }));
  // The choice belongs to the team at 11. Here that is the bots, so the local panel must not open.
  EXPECT_FALSE(m.scene.interfaceController->panelOnze->activeSelf());
  EXPECT_EQ(m.recorder.handWinners[0], 1);
  EXPECT_EQ(m.tc().state().time01Point, 1);
}

// At 11 to 11 neither team chooses, so no panel opens and the hand keeps its base value of 1
// instead of 3. Truco stays closed as in any hand played at 11.
TEST(SpecialHand, BothTeamsAtElevenPlayANormalHandWithoutTruco) {
  MatchHarness m({1, 1, 1}, 11, false);
  ASSERT_TRUE(m.RunUntil([&] { return !m.tc().players.empty(); }));
  m.tc().DebugScore(11, 11);
  // The deal is shown: after the dealer's prompt, the first seat is asked to play.
  ASSERT_TRUE(m.RunUntil([&] { return m.tc().PromptId() > 1; }));
  EXPECT_FALSE(m.scene.interfaceController->panelOnze->activeSelf());
  EXPECT_EQ(m.scene.interfaceController->txtTrucar->text, "---");
  EXPECT_EQ(m.tc().state().tentoPartida, 1);
  ASSERT_TRUE(m.RunUntil([&] { return m.LocalTurn(); }));
  engine::LogCapture log;
  m.scene.interfaceController->btnTrucar->Press();
  EXPECT_TRUE(log.Contains("Não pode trucar"));
}

// Tables have one to three players per team, so 4 must be turned down before any seat or hand is
// created.
TEST(MatchEnd, InvalidSettingsAreRefusedBeforeTheMatch) {
  engine::LogCapture log;
  MatchHarness m({4, 1, 1}, 1, true);
  // A fixed number of steps, because the test checks that nothing happens and there is no event to
  // wait for.
  m.Step(5);
  EXPECT_TRUE(log.Contains("qntPlayers=4"));
  EXPECT_TRUE(m.tc().players.empty());
  EXPECT_EQ(m.tc().handNumber(), 0);
  // The error count is shared by the process, and EachDecisionRowIsAnnounced expects it to be 0,
  // so errors from this refusal must not carry over.
  engine::Debug::ResetErrorCount();
}

}  // namespace
}  // namespace truco::testing
