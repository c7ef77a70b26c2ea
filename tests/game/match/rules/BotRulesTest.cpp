/*
 * Checks how the rule bots choose a card, call truco, answer a call and take the special hand,
 * using hand-made BotView snapshots instead of a running match. Card-choice cases name real cards:
 * ViewOf turns them into strengths, ChooseCard picks a card or a truco check with a chance, and
 * Describe turns that back into text. DecideTurn adds the draw and the conditions of
 * CheckCanTrucar to the choice, so it has tables of its own. Two tests feed in random snapshots
 * from fixed seeds, for rules that must hold whatever the cards.
 */
#include "game/match/rules/BotRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/match/rules/Card.h"
#include "game/match/rules/CardStrength.h"
#include "platform/engine/core/Random.h"

namespace truco {
namespace {

// Every situation is played in Paulista (full deck) with SEIS-OUROS turned,
// so the four SETE are the manilhas: SETE-OUROS 20 ... SETE-PAUS 23 (zap).
const char* const kVira = "SEIS-OUROS";

// Strength of a card against kVira in the full Paulista deck: QUATRO 1, DAMA 8, VALETE 9, REIS 10,
// AS 11, DOIS 12, TRES 13, and the SETE manilhas 20 to 23. An unreadable card fails the test and
// counts as 0, so the other cases still run.
int Strength(const std::string& text) {
  const auto card = Card::FromString(text);
  EXPECT_TRUE(card.has_value()) << text;
  const auto vira = Card::FromString(kVira);
  return card ? CardStrength(*card, *vira, PAULISTA_SUJO) : 0;
}

// One row of the card-choice tables, filled by position, so the rows depend on the field order.
// The hand need not be sorted; in the case names c0 and c1 count from the weakest card up.
struct Situation {
  const char* name;
  int qntPlayers;
  int seat;        // the bot's seat number
  int rodada;      // R
  int tricksDone;  // S
  int firstTrick;  // F0
  std::string winning;  // the trick's winning card ("" nobody yet)
  int winningTeam;      // TW
  // 0 leaves a truco check open, 1 means a call is pending, 2 that the check was declined. With 1
  // or 2 the choice has to end in a card.
  int podeTrucar;
  bool aggressive;
  std::vector<std::string> hand;
  std::string expect;  // a card to play, or "truco <chance>"
};

// Puts the bot itself on turn and keeps the hand in the row's order, so an index chosen from the
// view is also an index into Situation::hand. Describe and the whole-turn test depend on that.
// Fields without a column, such as the score, keep their BotView defaults.
BotView ViewOf(const Situation& s) {
  BotView v;
  v.qntPlayers = s.qntPlayers;
  v.seatNumber = s.seat;
  v.jogadorDaVez = s.seat;
  v.rodada = s.rodada;
  v.tricksDone = s.tricksDone;
  v.firstTrickTeam = s.firstTrick;
  v.cardWinningValue = s.winning.empty() ? 0 : Strength(s.winning);
  v.cardWinningTeam = s.winningTeam;
  v.podeTrucar = s.podeTrucar;
  v.botAgressivo = s.aggressive;
  v.cardCount = int(s.hand.size());
  for (size_t i = 0; i < s.hand.size(); ++i) v.cards[i] = Strength(s.hand[i]);
  return v;
}

// A truco check is told apart first, because its result is a chance and not a card. An index
// outside the hand becomes "no card", which matches no row and so fails with the case's name
// instead of reading past the hand.
std::string Describe(const Situation& s, const CardChoice& choice) {
  if (choice.kind == CardChoice::TrucoCheck) return "truco " + std::to_string(choice.chance);
  if (choice.card < 0 || choice.card >= int(s.hand.size())) return "no card";
  return s.hand[choice.card];
}

void ExpectChoices(const std::vector<Situation>& situations) {
  for (const Situation& s : situations) {
    const CardChoice choice = BotRules::ChooseCard(ViewOf(s));
    EXPECT_EQ(Describe(s, choice), s.expect) << s.name << " (rule: " << choice.rule << ")";
  }
}

// Team 2 bot on a two-seat table: seat 2. W's team 1 is the rival.
TEST(BotRulesTest, OneAgainstOneByTrickAndPlace) {
  // Worked row: against DAMA (8) the hand is 1, 23 and 11. Both 23 and 11 win, and the manilha is
  // held back, so AS is played. With nothing but manilhas after a TRES, the choice is a check at
  // 70, or the weakest manilha if a call is pending or declined. A hand that cannot beat DOIS may
  // bluff at 20 in the later tricks, but not against TRES, and in the second trick not after
  // losing the first.
  ExpectChoices({
      // First trick, following.
      {"follow queen: cheapest ordinary winner", 1, 2, 1, 0, 0, "DAMA-COPAS", 1, 0, true,
       {"QUATRO-COPAS", "SETE-PAUS", "AS-PAUS"}, "AS-PAUS"},
      {"follow queen: two before three", 1, 2, 1, 0, 0, "DAMA-COPAS", 1, 0, true,
       {"TRES-OUROS", "DOIS-OUROS", "SETE-PAUS"}, "DOIS-OUROS"},
      {"follow three without ordinary winner: weakest", 1, 2, 1, 0, 0, "TRES-COPAS", 1, 0, true,
       {"QUATRO-COPAS", "AS-PAUS", "SETE-COPAS"}, "QUATRO-COPAS"},
      {"follow three with only manilhas: consider truco", 1, 2, 1, 0, 0, "TRES-COPAS", 1, 0, true,
       {"SETE-PAUS", "SETE-OUROS", "SETE-COPAS"}, "truco 70"},
      {"follow three with only manilhas, call pending", 1, 2, 1, 0, 0, "TRES-COPAS", 1, 1, true,
       {"SETE-PAUS", "SETE-OUROS", "SETE-COPAS"}, "SETE-OUROS"},
      {"follow three with only manilhas, declined", 1, 2, 1, 0, 0, "TRES-COPAS", 1, 2, true,
       {"SETE-PAUS", "SETE-OUROS", "SETE-COPAS"}, "SETE-OUROS"},
      // First trick, leading.
      {"lead four five two: the two", 1, 2, 0, 0, 0, "", 0, 0, true, {"QUATRO-OUROS", "CINCO-COPAS", "DOIS-PAUS"},
       "DOIS-PAUS"},
      {"lead with an ace in the middle", 1, 2, 0, 0, 0, "", 0, 0, true, {"TRES-PAUS", "QUATRO-OUROS", "AS-COPAS"},
       "AS-COPAS"},
      {"lead queen king manilha: the queen", 1, 2, 0, 0, 0, "", 0, 0, true, {"SETE-PAUS", "REIS-OUROS", "DAMA-COPAS"},
       "DAMA-COPAS"},
      {"lead small cards: weakest", 1, 2, 0, 0, 0, "", 0, 0, true, {"SEIS-PAUS", "CINCO-OUROS", "QUATRO-COPAS"},
       "QUATRO-COPAS"},
      {"lead three manilhas: consider truco", 1, 2, 0, 0, 0, "", 0, 0, true, {"SETE-COPAS", "SETE-ESPADAS", "SETE-OUROS"},
       "truco 70"},
      // Second trick, following.
      {"second follow, won first, c0 wins", 1, 2, 1, 1, 2, "DAMA-COPAS", 1, 0, true, {"AS-PAUS", "TRES-OUROS"},
       "truco 100"},
      {"second follow, won first, c0 wins, call pending", 1, 2, 1, 1, 2, "DAMA-COPAS", 1, 1, true,
       {"TRES-OUROS", "AS-PAUS"}, "AS-PAUS"},
      {"second follow, won first, c1 wins", 1, 2, 1, 1, 2, "AS-COPAS", 1, 0, true, {"QUATRO-PAUS", "TRES-OUROS"},
       "truco 100"},
      {"second follow, lost first, c1 wins", 1, 2, 1, 1, 1, "AS-COPAS", 1, 0, true, {"QUATRO-PAUS", "TRES-OUROS"},
       "TRES-OUROS"},
      {"second follow, won first, cannot beat a two: truco 20", 1, 2, 1, 1, 2, "DOIS-COPAS", 1, 0, true,
       {"QUATRO-PAUS", "CINCO-OUROS"}, "truco 20"},
      {"second follow, won first, cannot beat a three", 1, 2, 1, 1, 2, "TRES-COPAS", 1, 0, true,
       {"QUATRO-PAUS", "CINCO-OUROS"}, "QUATRO-PAUS"},
      {"second follow, lost first, cannot beat a two", 1, 2, 1, 1, 1, "DOIS-COPAS", 1, 0, true,
       {"QUATRO-PAUS", "CINCO-OUROS"}, "QUATRO-PAUS"},
      // Second trick, leading.
      {"second lead, won first, ace: truco 75", 1, 2, 0, 1, 2, "", 0, 0, true, {"TRES-OUROS", "AS-PAUS"}, "truco 75"},
      {"second lead, tie, two in c1: truco 75", 1, 2, 0, 1, 0, "", 0, 0, true, {"QUATRO-OUROS", "DOIS-PAUS"},
       "truco 75"},
      {"second lead, won first, manilha: truco 100", 1, 2, 0, 1, 2, "", 0, 0, true, {"SETE-PAUS", "QUATRO-OUROS"},
       "truco 100"},
      {"second lead, won first, manilha, call pending", 1, 2, 0, 1, 2, "", 0, 1, true, {"SETE-PAUS", "QUATRO-OUROS"},
       "SETE-PAUS"},
      {"second lead, lost first: ace before three", 1, 2, 0, 1, 1, "", 0, 0, true, {"TRES-OUROS", "AS-PAUS"}, "AS-PAUS"},
      {"second lead, lost first: three as c1", 1, 2, 0, 1, 1, "", 0, 0, true, {"TRES-OUROS", "QUATRO-PAUS"},
       "TRES-OUROS"},
      {"second lead, tie, small cards: c1", 1, 2, 0, 1, 0, "", 0, 0, true, {"REIS-OUROS", "QUATRO-PAUS"}, "REIS-OUROS"},
      {"second lead, lost first, small cards: c0", 1, 2, 0, 1, 1, "", 0, 0, true, {"REIS-OUROS", "QUATRO-PAUS"},
       "QUATRO-PAUS"},
      {"second lead, tie, declined: ace", 1, 2, 0, 1, 0, "", 0, 2, true, {"TRES-OUROS", "AS-PAUS"}, "AS-PAUS"},
      // Third trick.
      {"third follow, won first, ties: truco 100", 1, 2, 1, 2, 2, "AS-COPAS", 1, 0, true, {"AS-PAUS"}, "truco 100"},
      {"third follow, lost first, wins: truco 100", 1, 2, 1, 2, 1, "AS-COPAS", 1, 0, true, {"TRES-PAUS"}, "truco 100"},
      {"third follow, cannot beat a three", 1, 2, 1, 2, 1, "TRES-COPAS", 1, 0, true, {"DAMA-PAUS"}, "DAMA-PAUS"},
      {"third follow, cannot beat a two: truco 20", 1, 2, 1, 2, 1, "DOIS-COPAS", 1, 0, true, {"DAMA-PAUS"}, "truco 20"},
      {"third follow, cannot beat a two, declined", 1, 2, 1, 2, 1, "DOIS-COPAS", 1, 2, true, {"DAMA-PAUS"},
       "DAMA-PAUS"},
      {"third lead, ace: truco 60", 1, 2, 0, 2, 1, "", 0, 0, true, {"AS-PAUS"}, "truco 60"},
      {"third lead, manilha: truco 100", 1, 2, 0, 2, 1, "", 0, 0, true, {"SETE-PAUS"}, "truco 100"},
      {"third lead, manilha, call pending", 1, 2, 0, 2, 1, "", 0, 1, true, {"SETE-PAUS"}, "SETE-PAUS"},
      {"third lead, king", 1, 2, 0, 2, 1, "", 0, 0, true, {"REIS-PAUS"}, "REIS-PAUS"},
  });
}

// Team 2 bot on a four-seat table (seat 2 or 4); places by R: 0 lead,
// 1 second (pAction 0), 2 third, 3 fourth (pAction 2). TW 2 = partner winning.
TEST(BotRulesTest, TwoAgainstTwoFirstTrick) {
  // The aggressive flag parts several rows: leading with 1, 23 and 13, the bot plays the 13 if it
  // is set and the 1 if it is not. As third it lets the partner's REIS (10) stand but goes over a
  // VALETE (9). The last row shows a strong hand that brings no truco check in the first trick:
  // against SETE-COPAS (22) the hand 21, 23, 20 has one winner, the 23, and it is simply played.
  ExpectChoices({
      {"aggressive lead: strongest ordinary", 2, 2, 0, 0, 0, "", 0, 0, true, {"QUATRO-OUROS", "SETE-PAUS", "TRES-COPAS"},
       "TRES-COPAS"},
      {"aggressive lead: the two", 2, 2, 0, 0, 0, "", 0, 0, true, {"QUATRO-OUROS", "CINCO-PAUS", "DOIS-COPAS"},
       "DOIS-COPAS"},
      {"lead, not aggressive: weakest", 2, 2, 0, 0, 0, "", 0, 0, false, {"QUATRO-OUROS", "SETE-PAUS", "TRES-COPAS"},
       "QUATRO-OUROS"},
      {"aggressive second: strongest ordinary wins", 2, 2, 1, 0, 0, "REIS-COPAS", 1, 0, true,
       {"QUATRO-OUROS", "AS-PAUS", "TRES-COPAS"}, "TRES-COPAS"},
      {"aggressive second: ties the rival's three", 2, 2, 1, 0, 0, "TRES-COPAS", 1, 0, true,
       {"QUATRO-OUROS", "TRES-PAUS", "SETE-OUROS"}, "TRES-PAUS"},
      {"aggressive second: c0 ties, manilha c1 wins", 2, 2, 1, 0, 0, "TRES-COPAS", 1, 0, true,
       {"TRES-ESPADAS", "SETE-OUROS", "SETE-PAUS"}, "SETE-OUROS"},
      {"second: cheapest ordinary winner", 2, 2, 1, 0, 0, "REIS-COPAS", 1, 0, false,
       {"QUATRO-OUROS", "AS-PAUS", "TRES-COPAS"}, "AS-PAUS"},
      {"second: c0 already wins", 2, 2, 1, 0, 0, "DAMA-COPAS", 1, 0, false, {"REIS-OUROS", "AS-PAUS", "TRES-COPAS"},
       "REIS-OUROS"},
      {"second: ties with c1", 2, 2, 1, 0, 0, "TRES-COPAS", 1, 0, false, {"QUATRO-OUROS", "TRES-PAUS", "SETE-OUROS"},
       "TRES-PAUS"},
      {"third: strongest ordinary over rival", 2, 2, 2, 0, 0, "REIS-COPAS", 1, 0, false,
       {"QUATRO-OUROS", "AS-PAUS", "TRES-COPAS"}, "TRES-COPAS"},
      {"third: over partner's weak card", 2, 2, 2, 0, 0, "VALETE-COPAS", 2, 0, false,
       {"QUATRO-OUROS", "CINCO-PAUS", "TRES-COPAS"}, "TRES-COPAS"},
      {"third: partner's king stands", 2, 2, 2, 0, 0, "REIS-COPAS", 2, 0, false,
       {"QUATRO-OUROS", "DOIS-PAUS", "TRES-COPAS"}, "QUATRO-OUROS"},
      {"third: manilha over rival's three when aggressive", 2, 2, 2, 0, 0, "TRES-COPAS", 1, 0, true,
       {"QUATRO-OUROS", "CINCO-PAUS", "SETE-OUROS"}, "SETE-OUROS"},
      {"third: manilha held back, not aggressive", 2, 2, 2, 0, 0, "TRES-COPAS", 1, 0, false,
       {"QUATRO-OUROS", "CINCO-PAUS", "SETE-OUROS"}, "QUATRO-OUROS"},
      {"third aggressive: three over a two", 2, 2, 2, 0, 0, "DOIS-COPAS", 1, 0, true,
       {"QUATRO-OUROS", "TRES-PAUS", "SETE-OUROS"}, "TRES-PAUS"},
      {"fourth: three over rival's two", 2, 2, 3, 0, 0, "DOIS-COPAS", 1, 0, false,
       {"QUATRO-OUROS", "TRES-PAUS", "SETE-OUROS"}, "TRES-PAUS"},
      {"fourth: manilha over rival's three", 2, 2, 3, 0, 0, "TRES-COPAS", 1, 0, false,
       {"QUATRO-OUROS", "CINCO-PAUS", "SETE-OUROS"}, "SETE-OUROS"},
      {"fourth aggressive: three over rival's ace", 2, 2, 3, 0, 0, "AS-COPAS", 1, 0, true,
       {"QUATRO-OUROS", "CINCO-PAUS", "TRES-OUROS"}, "TRES-OUROS"},
      {"fourth not aggressive: keeps the three under an ace", 2, 2, 3, 0, 0, "AS-COPAS", 1, 0, false,
       {"QUATRO-OUROS", "CINCO-PAUS", "TRES-OUROS"}, "QUATRO-OUROS"},
      {"fourth: ties the rival's three", 2, 2, 3, 0, 0, "TRES-COPAS", 1, 0, false,
       {"QUATRO-OUROS", "CINCO-PAUS", "TRES-PAUS"}, "TRES-PAUS"},
      {"fourth: partner wins, weakest", 2, 2, 3, 0, 0, "REIS-COPAS", 2, 0, true,
       {"QUATRO-OUROS", "AS-PAUS", "TRES-PAUS"}, "QUATRO-OUROS"},
      {"no truco rule in the first trick: zap over copas", 2, 2, 3, 0, 0, "SETE-COPAS", 1, 0, true,
       {"SETE-ESPADAS", "SETE-PAUS", "SETE-OUROS"}, "SETE-PAUS"},
  });
}

TEST(BotRulesTest, TwoAgainstTwoLaterTricks) {
  // The chance depends on the first trick, the place and the card. After a tie, over a rival's
  // REIS, the third seat checks at 100 with a manilha and at 80 with DOIS, and just plays an AS;
  // the second seat checks at 35 with DOIS. In the last trick the third seat has 100, 50 and 30
  // for manilha, DOIS and AS. The fourth may bluff there at 50 with a QUATRO under an AS, but not
  // under a TRES.
  ExpectChoices({
      // Second trick after a tie.
      {"tie, third: manilha wins", 2, 2, 2, 1, 0, "REIS-COPAS", 1, 0, true, {"QUATRO-OUROS", "SETE-OUROS"}, "truco 100"},
      {"tie, third: two wins", 2, 2, 2, 1, 0, "REIS-COPAS", 1, 0, true, {"QUATRO-OUROS", "DOIS-OUROS"}, "truco 80"},
      {"tie, third: ace wins", 2, 2, 2, 1, 0, "REIS-COPAS", 1, 0, true, {"QUATRO-OUROS", "AS-OUROS"}, "AS-OUROS"},
      {"tie, third: over partner", 2, 2, 2, 1, 0, "REIS-COPAS", 2, 0, true, {"QUATRO-OUROS", "AS-OUROS"}, "AS-OUROS"},
      {"tie, third: cannot beat a three", 2, 2, 2, 1, 0, "TRES-COPAS", 1, 0, true, {"QUATRO-OUROS", "AS-OUROS"},
       "QUATRO-OUROS"},
      {"tie, third: cannot beat an ace: truco 20", 2, 2, 2, 1, 0, "AS-COPAS", 1, 0, true, {"CINCO-OUROS", "REIS-OUROS"},
       "truco 20"},
      {"tie, third: cannot beat an ace, declined", 2, 2, 2, 1, 0, "AS-COPAS", 1, 2, true,
       {"CINCO-OUROS", "REIS-OUROS"}, "CINCO-OUROS"},
      {"tie, fourth: ace wins", 2, 2, 3, 1, 0, "REIS-COPAS", 1, 0, true, {"QUATRO-OUROS", "AS-OUROS"}, "truco 100"},
      {"tie, fourth: ties a three", 2, 2, 3, 1, 0, "TRES-COPAS", 1, 0, true, {"QUATRO-OUROS", "TRES-OUROS"},
       "TRES-OUROS"},
      {"tie, fourth: lost to an ace: truco 20", 2, 2, 3, 1, 0, "AS-COPAS", 1, 0, true, {"QUATRO-OUROS", "CINCO-OUROS"},
       "truco 20"},
      {"tie, second: manilha", 2, 2, 1, 1, 0, "REIS-COPAS", 1, 0, true, {"QUATRO-OUROS", "SETE-COPAS"}, "truco 100"},
      {"tie, second: two", 2, 2, 1, 1, 0, "REIS-COPAS", 1, 0, true, {"QUATRO-OUROS", "DOIS-COPAS"}, "truco 35"},
      {"tie, second: king over a queen", 2, 2, 1, 1, 0, "DAMA-COPAS", 1, 0, true, {"QUATRO-OUROS", "REIS-COPAS"},
       "REIS-COPAS"},
      {"tie, second: cannot beat", 2, 2, 1, 1, 0, "AS-COPAS", 1, 0, true, {"QUATRO-OUROS", "REIS-COPAS"},
       "QUATRO-OUROS"},
      {"tie, lead: small", 2, 2, 0, 1, 0, "", 0, 0, true, {"QUATRO-OUROS", "REIS-COPAS"}, "REIS-COPAS"},
      {"tie, lead: two and three", 2, 2, 0, 1, 0, "", 0, 0, true, {"TRES-OUROS", "DOIS-COPAS"}, "truco 35"},
      {"tie, lead: three in c1", 2, 2, 0, 1, 0, "", 0, 0, true, {"QUATRO-OUROS", "TRES-COPAS"}, "truco 35"},
      {"tie, lead: three in c1, call pending", 2, 2, 0, 1, 0, "", 0, 1, true, {"QUATRO-OUROS", "TRES-COPAS"},
       "TRES-COPAS"},
      {"tie, lead: declined", 2, 2, 0, 1, 0, "", 0, 2, true, {"TRES-OUROS", "DOIS-COPAS"}, "TRES-OUROS"},
      // Second trick after the first was ours.
      {"won first, third: manilha over rival", 2, 2, 2, 1, 2, "REIS-COPAS", 1, 0, true, {"QUATRO-OUROS", "SETE-OUROS"},
       "truco 100"},
      {"won first, third: manilha over partner's king", 2, 2, 2, 1, 2, "REIS-COPAS", 2, 0, true,
       {"QUATRO-OUROS", "SETE-OUROS"}, "truco 100"},
      {"won first, third: partner's two stands", 2, 2, 2, 1, 2, "DOIS-COPAS", 2, 0, true,
       {"QUATRO-OUROS", "SETE-OUROS"}, "QUATRO-OUROS"},
      {"won first, third: ace over rival", 2, 2, 2, 1, 2, "REIS-COPAS", 1, 0, true, {"QUATRO-OUROS", "AS-OUROS"},
       "truco 50"},
      {"won first, third: ace over rival, declined", 2, 2, 2, 1, 2, "REIS-COPAS", 1, 2, true,
       {"QUATRO-OUROS", "AS-OUROS"}, "AS-OUROS"},
      {"won first, fourth: ties king", 2, 2, 3, 1, 2, "REIS-COPAS", 1, 0, true, {"QUATRO-OUROS", "REIS-OUROS"},
       "truco 100"},
      {"won first, lead not aggressive: weakest", 2, 2, 0, 1, 2, "", 0, 0, false, {"QUATRO-OUROS", "SETE-PAUS"},
       "QUATRO-OUROS"},
      {"won first, lead aggressive: manilha", 2, 2, 0, 1, 2, "", 0, 0, true, {"QUATRO-OUROS", "SETE-PAUS"},
       "truco 100"},
      {"won first, lead aggressive: ace", 2, 2, 0, 1, 2, "", 0, 0, true, {"QUATRO-OUROS", "AS-PAUS"}, "AS-PAUS"},
      {"won first, lead aggressive, declined: keeps manilha", 2, 2, 0, 1, 2, "", 0, 2, true,
       {"QUATRO-OUROS", "SETE-PAUS"}, "QUATRO-OUROS"},
      {"won first, second aggressive: king over queen", 2, 2, 1, 1, 2, "DAMA-COPAS", 1, 0, true,
       {"QUATRO-OUROS", "REIS-PAUS"}, "truco 20"},
      // Second trick after the rivals won the first.
      {"lost first, second: king over queen", 2, 2, 1, 1, 1, "DAMA-COPAS", 1, 0, true, {"QUATRO-OUROS", "REIS-PAUS"},
       "REIS-PAUS"},
      {"lost first, second: cannot beat", 2, 2, 1, 1, 1, "REIS-COPAS", 1, 0, true, {"QUATRO-OUROS", "REIS-PAUS"},
       "QUATRO-OUROS"},
      {"lost first, third: two over partner's king", 2, 2, 2, 1, 1, "REIS-COPAS", 2, 0, true,
       {"QUATRO-OUROS", "DOIS-PAUS"}, "DOIS-PAUS"},
      {"lost first, third: partner's ace stands", 2, 2, 2, 1, 1, "AS-COPAS", 2, 0, true, {"QUATRO-OUROS", "DOIS-PAUS"},
       "QUATRO-OUROS"},
      {"lost first, fourth: two manilhas", 2, 2, 3, 1, 1, "REIS-COPAS", 1, 0, true, {"SETE-OUROS", "SETE-PAUS"},
       "truco 100"},
      {"lost first, fourth: ace wins", 2, 2, 3, 1, 1, "REIS-COPAS", 1, 0, true, {"TRES-OUROS", "AS-PAUS"}, "AS-PAUS"},
      {"lost first, fourth: three over ace", 2, 2, 3, 1, 1, "AS-COPAS", 1, 0, true, {"QUATRO-OUROS", "TRES-PAUS"},
       "TRES-PAUS"},
      {"lost first, fourth: partner wins", 2, 2, 3, 1, 1, "AS-COPAS", 2, 0, true, {"QUATRO-OUROS", "TRES-PAUS"},
       "QUATRO-OUROS"},
      // Third trick.
      {"last trick, third: manilha", 2, 2, 2, 2, 2, "REIS-COPAS", 1, 0, true, {"SETE-PAUS"}, "truco 100"},
      {"last trick, third: two", 2, 2, 2, 2, 2, "REIS-COPAS", 1, 0, true, {"DOIS-PAUS"}, "truco 50"},
      {"last trick, third: ace", 2, 2, 2, 2, 2, "REIS-COPAS", 1, 0, true, {"AS-PAUS"}, "truco 30"},
      {"last trick, third: ace, call pending", 2, 2, 2, 2, 2, "REIS-COPAS", 1, 1, true, {"AS-PAUS"}, "AS-PAUS"},
      {"last trick, fourth: wins", 2, 2, 3, 2, 2, "TRES-COPAS", 1, 0, true, {"SETE-PAUS"}, "truco 100"},
      {"last trick, fourth: bluff under an ace", 2, 2, 3, 2, 2, "AS-COPAS", 1, 0, true, {"QUATRO-PAUS"}, "truco 50"},
      {"last trick, fourth: lost to a three", 2, 2, 3, 2, 2, "TRES-COPAS", 1, 0, true, {"QUATRO-PAUS"}, "QUATRO-PAUS"},
      {"last trick, lead: manilha", 2, 2, 0, 2, 2, "", 0, 0, true, {"SETE-PAUS"}, "truco 100"},
      {"last trick, lead: two", 2, 2, 0, 2, 2, "", 0, 0, true, {"DOIS-PAUS"}, "truco 50"},
      {"last trick, lead: king", 2, 2, 0, 2, 2, "", 0, 0, true, {"REIS-PAUS"}, "REIS-PAUS"},
      {"last trick, second: two over queen", 2, 2, 1, 2, 2, "DAMA-COPAS", 1, 0, true, {"DOIS-PAUS"}, "truco 50"},
      {"last trick, second: lost to a three", 2, 2, 1, 2, 2, "TRES-COPAS", 1, 0, true, {"DOIS-PAUS"}, "DOIS-PAUS"},
  });
}

TEST(BotRulesTest, ThreeAgainstThreePlaces) {
  // Six seats reuse the four-seat rules, and the place comes from rodada, since these rows all sit
  // the bot in seat 2. With rodada 2 or 3 it is in the middle: a last-trick AS over REIS checks at
  // 30, as for the third of four. Rodada 4 follows the fourth seat's rules, except that an
  // aggressive bot takes the third's in the first trick. Rodada 5 after a tie bluffs at 20, as the
  // fourth of four does.
  ExpectChoices({
      {"middle seat aggressive: three over rival's two", 3, 2, 2, 0, 0, "DOIS-COPAS", 1, 0, true,
       {"QUATRO-OUROS", "TRES-PAUS", "SETE-OUROS"}, "TRES-PAUS"},
      {"middle seat: c1 over rival", 3, 2, 3, 0, 0, "REIS-COPAS", 1, 0, false, {"QUATRO-OUROS", "AS-PAUS", "TRES-OUROS"},
       "AS-PAUS"},
      {"fifth seat aggressive, first trick: third rules", 3, 2, 4, 0, 0, "TRES-COPAS", 1, 0, true,
       {"QUATRO-OUROS", "CINCO-PAUS", "SETE-OUROS"}, "SETE-OUROS"},
      {"fifth seat, not aggressive: fourth rules", 3, 2, 4, 0, 0, "AS-COPAS", 1, 0, false,
       {"QUATRO-OUROS", "CINCO-PAUS", "TRES-OUROS"}, "QUATRO-OUROS"},
      {"middle seat after tie: manilha", 3, 2, 2, 1, 0, "REIS-COPAS", 1, 0, true, {"QUATRO-OUROS", "SETE-OUROS"},
       "truco 100"},
      {"middle seat after ours, not aggressive", 3, 2, 3, 1, 2, "REIS-COPAS", 1, 0, false,
       {"QUATRO-OUROS", "SETE-OUROS"}, "QUATRO-OUROS"},
      {"middle seat, last trick: ace", 3, 2, 2, 2, 2, "REIS-COPAS", 1, 0, true, {"AS-PAUS"}, "truco 30"},
      {"middle seat, last trick: ace, call pending", 3, 2, 2, 2, 2, "REIS-COPAS", 1, 1, true, {"AS-PAUS"}, "AS-PAUS"},
      {"middle seat after tie: two over rival", 3, 2, 3, 1, 0, "REIS-COPAS", 1, 0, true, {"QUATRO-OUROS", "DOIS-OUROS"},
       "truco 80"},
      {"middle seat after tie, declined: ace ties the rival", 3, 2, 3, 1, 0, "AS-COPAS", 1, 2, true,
       {"QUATRO-OUROS", "AS-OUROS"}, "AS-OUROS"},
      {"middle seat after ours, aggressive: ace over rival", 3, 2, 2, 1, 2, "REIS-COPAS", 1, 0, true,
       {"QUATRO-OUROS", "AS-OUROS"}, "truco 50"},
      {"middle seat after rivals: two over partner's king", 3, 2, 2, 1, 1, "REIS-COPAS", 2, 0, true,
       {"QUATRO-OUROS", "DOIS-OUROS"}, "DOIS-OUROS"},
      {"sixth seat after tie: follows the fourth", 3, 2, 5, 1, 0, "AS-COPAS", 1, 0, true, {"QUATRO-OUROS", "CINCO-OUROS"},
       "truco 20"},
      {"fifth seat after ours: fourth rules", 3, 2, 4, 1, 2, "REIS-COPAS", 1, 0, true, {"QUATRO-OUROS", "REIS-OUROS"},
       "truco 100"},
      {"fifth seat, last trick: bluff under an ace", 3, 2, 4, 2, 2, "AS-COPAS", 1, 0, true, {"QUATRO-PAUS"},
       "truco 50"},
  });
}

// Whole turns: the card choice, the truco decision with the turn's draw, and
// the card played after a declined check. "call" = the bot calls truco.
TEST(BotRulesTest, WholeTurnsWithTheirDraw) {
  // A situation plus the turn's draw and team 2's points. Situation::expect stays empty in these
  // rows; the outer expect is the one compared.
  struct Turn {
    Situation situation;
    int draw;
    int time02Point;
    std::string expect;
  };
  // A call needs a draw at or below the chance: for a lone AS leading the last trick on two seats
  // the chance is 60, so 60 calls and 61 plays the card. Where draw 0 still plays a card,
  // something else stopped the call: eleven points, a hand that cannot beat the table, the first
  // trick, or a first trick lost, where winning this one does not yet take the hand.
  const std::vector<Turn> turns = {
      {{"1x1 second follow, won first: call", 1, 2, 1, 1, 2, "DAMA-COPAS", 1, 0, true, {"AS-PAUS", "TRES-OUROS"}, ""},
       99, 0, "call"},
      {{"1x1 second follow, won first, at eleven", 1, 2, 1, 1, 2, "DAMA-COPAS", 1, 0, true, {"AS-PAUS", "TRES-OUROS"},
        ""},
       0, 11, "AS-PAUS"},
      {{"1x1 bluff check cannot kill the two", 1, 2, 1, 1, 2, "DOIS-COPAS", 1, 0, true, {"QUATRO-PAUS", "CINCO-OUROS"},
        ""},
       0, 0, "QUATRO-PAUS"},
      {{"1x1 third lead, ace, draw at chance", 1, 2, 0, 2, 1, "", 0, 0, true, {"AS-PAUS"}, ""}, 60, 0, "call"},
      {{"1x1 third lead, ace, draw above chance", 1, 2, 0, 2, 1, "", 0, 0, true, {"AS-PAUS"}, ""}, 61, 0, "AS-PAUS"},
      {{"1x1 second lead, won first, draw above chance", 1, 2, 0, 1, 2, "", 0, 0, true, {"TRES-OUROS", "AS-PAUS"}, ""},
       76, 0, "AS-PAUS"},
      {{"1x1 first trick, three manilhas: never a call", 1, 2, 0, 0, 0, "", 0, 0, true,
        {"SETE-COPAS", "SETE-ESPADAS", "SETE-OUROS"}, ""},
       0, 0, "SETE-OUROS"},
      {{"2x2 partner of the local player: always passes the draw", 2, 3, 0, 2, 1, "", 0, 0, true, {"DOIS-PAUS"}, ""},
       99, 0, "call"},
      {{"2x2 tie, lead, three in c1: call", 2, 2, 0, 1, 0, "", 0, 0, true, {"QUATRO-OUROS", "TRES-COPAS"}, ""}, 35, 0,
       "call"},
      {{"2x2 tie, lead, three in c1: declined", 2, 2, 0, 1, 0, "", 0, 0, true, {"QUATRO-OUROS", "TRES-COPAS"}, ""}, 36,
       0, "TRES-COPAS"},
      {{"2x2 last trick, third, ace", 2, 2, 2, 2, 2, "REIS-COPAS", 1, 0, true, {"AS-PAUS"}, ""}, 30, 0, "call"},
      {{"2x2 lost first, fourth, manilhas: cannot win", 2, 2, 3, 1, 1, "REIS-COPAS", 1, 0, true,
        {"SETE-OUROS", "SETE-PAUS"}, ""},
       0, 0, "SETE-OUROS"},
  };
  for (const Turn& turn : turns) {
    BotView v = ViewOf(turn.situation);
    v.trucoRandom = turn.draw;
    v.time02Point = turn.time02Point;
    const TurnDecision d = BotRules::DecideTurn(v);
    const std::string got = d.kind == TurnDecision::CallTruco ? "call" : turn.situation.hand[d.card];
    EXPECT_EQ(got, turn.expect) << turn.situation.name << " (rule: " << d.rule << ")";
  }
}

// --- the truco decision ------------------------------------------------------

BotView CallableView() {
  // Team 2 bot, second trick after winning the first, can beat the king.
  BotView v;
  v.qntPlayers = 1;
  v.seatNumber = 2;
  v.jogadorDaVez = 2;
  v.rodada = 1;
  v.tricksDone = 1;
  v.firstTrickTeam = 2;
  v.cardWinningValue = 10;
  v.cardWinningTeam = 1;
  // 11 and 13 both beat the 10 on the table, so the bot could win this trick and, having won the
  // first, the hand. The rows that use this view take such conditions away one by one.
  v.cards = {11, 13, 0};
  v.cardCount = 2;
  // Equal to the chance in the first row below, to pin down that an equal draw passes.
  v.trucoRandom = 70;
  return v;
}

TEST(BotRulesTest, TrucoCheckChanceAndConditions) {
  struct Row {
    const char* name;
    void (*change)(BotView&);
    int chance;
    bool goesAhead;
  };
  const Row rows[] = {
      {"draw equal to chance", [](BotView&) {}, 70, true},
      {"draw above chance", [](BotView&) {}, 69, false},
      {"chance 100 always", [](BotView& v) { v.trucoRandom = 99; }, 100, true},
      {"partner of the local player always passes the draw", [](BotView& v) {
         // Seat 3 plays for team 1, so the first trick and the card to beat have to change sides
         // too; otherwise the row would stop at those conditions and say nothing about the draw.
         // Draw 99 against chance 20 would stop a bot of the other team.
         v.seatNumber = 3;
         v.firstTrickTeam = 1;
         v.cardWinningTeam = 2;
         v.trucoRandom = 99;
       }, 20, true},
      {"already checked this turn", [](BotView& v) { v.trucoChecado = true; }, 100, false},
      {"Paulista at eleven", [](BotView& v) { v.time02Point = 11; }, 100, false},
      {"Paulista at ten", [](BotView& v) { v.time01Point = 10; }, 100, true},
      {"Mineiro at ten", [](BotView& v) {
         // Mineiro closes calls one point earlier than Paulista, at 10 instead of 11. The next
         // row, with 9 points each, is still open.
         v.modalidade = 3;
         v.time01Point = 10;
       }, 100, false},
      {"Mineiro at nine", [](BotView& v) {
         v.modalidade = 3;
         v.time01Point = 9;
         v.time02Point = 9;
       }, 100, true},
      {"first trick: never", [](BotView& v) { v.tricksDone = 0; }, 100, false},
      {"lost the first trick", [](BotView& v) { v.firstTrickTeam = 1; }, 100, false},
      {"first trick tied", [](BotView& v) { v.firstTrickTeam = 0; }, 100, true},
      {"cannot beat the table", [](BotView& v) { v.cardWinningValue = 13; }, 100, false},
      {"own team called last", [](BotView& v) { v.trucoTeam = 2; }, 100, false},
      {"rivals called last", [](BotView& v) {
         // Raises alternate: after the rivals' call the bot's team may raise again, here up from
         // id 3. Id 4 is the hand at twelve, with nothing above it.
         v.trucoTeam = 1;
         v.trucoId = 3;
       }, 100, true},
      {"already at twelve", [](BotView& v) { v.trucoId = 4; }, 100, false},
  };
  for (const Row& row : rows) {
    BotView v = CallableView();
    row.change(v);
    EXPECT_EQ(BotRules::CheckCanTrucar(v, row.chance), row.goesAhead) << row.name;
  }
}

TEST(BotRulesTest, DecideTurnCallsOrPlaysAfterDeclining) {
  BotView v = CallableView();  // second follow after winning: truco check 100
  // Both cards win, so the choice is a check at 100, and the draw of 70 passes. The decision
  // carries the new podeTrucar and trucoChecado back to its caller; for the next turn the test
  // puts trucoChecado into the view by hand.
  TurnDecision call = BotRules::DecideTurn(v);
  EXPECT_EQ(call.kind, TurnDecision::CallTruco);
  EXPECT_TRUE(call.trucoChecked);
  EXPECT_EQ(call.chance, 100);
  EXPECT_EQ(call.podeTrucar, 1);
  EXPECT_TRUE(call.trucoChecado);

  // Back after the rivals accepted: a second check in the turn declines and
  // the card choice runs again without truco rules.
  v.trucoChecado = true;
  v.trucoTeam = 2;
  v.trucoId = 1;
  TurnDecision play = BotRules::DecideTurn(v);
  EXPECT_EQ(play.kind, TurnDecision::PlayCard);
  EXPECT_TRUE(play.trucoChecked);
  // 2 records the declined check. Of the two winners, 11 and 13, the cheaper is then chosen, which
  // holds the 13 back.
  EXPECT_EQ(play.podeTrucar, 2);
  EXPECT_EQ(v.cards[play.card], 11);  // the ace still wins the king

  // No truco rule: plays at once, nothing checked.
  v = CallableView();
  // Back in the first trick, now with three cards. The table's 10 is beaten by the 11, an ordinary
  // winner, so no truco rule is reached and podeTrucar stays 0.
  v.tricksDone = 0;
  v.cards = {1, 11, 23};
  v.cardCount = 3;
  TurnDecision first = BotRules::DecideTurn(v);
  EXPECT_EQ(first.kind, TurnDecision::PlayCard);
  EXPECT_FALSE(first.trucoChecked);
  EXPECT_EQ(first.podeTrucar, 0);
}

TEST(BotRulesTest, NoCallInTheFirstTrickWhateverTheCards) {
  engine::Random rng(7);
  for (int i = 0; i < 20000; ++i) {
    BotView v;
    // Range leaves out its upper end, so this gives 1 to 3 players a team, and the next line a
    // seat from 1 to seats().
    v.qntPlayers = 1 + rng.Range(0, 3);
    v.seatNumber = 1 + rng.Range(0, v.seats());
    v.rodada = rng.Range(0, v.seats());
    v.jogadorDaVez = v.seatNumber;
    v.cardCount = 3;
    // About half the cards are manilhas, 20 to 23, so roughly one hand in eight holds nothing
    // else. Those are the hands that make the two-seat rules ask for a check even in the first
    // trick, and DecideTurn must still decline it, as tricksDone is left at its default.
    for (int& c : v.cards) c = rng.Range(0, 2) ? 20 + rng.Range(0, 4) : 1 + rng.Range(0, 13);
    // The leader, at rodada 0, sees an empty table, so value and team are both 0; otherwise the
    // value runs from 1 to 23.
    v.cardWinningValue = v.rodada == 0 ? 0 : rng.Range(1, 24);
    v.cardWinningTeam = v.rodada == 0 ? 0 : rng.Range(0, 3);
    v.botAgressivo = rng.Range(0, 2);
    v.trucoRandom = rng.Range(0, 100);
    const TurnDecision d = BotRules::DecideTurn(v);
    ASSERT_EQ(d.kind, TurnDecision::PlayCard) << d.rule;
    ASSERT_GE(d.card, 0);
    ASSERT_LT(d.card, 3);
  }
}

// Over random snapshots of every trick and place: with a call pending or
// declined the card choice always plays, and it plays a card the bot holds.
TEST(BotRulesTest, CardChoiceAlwaysEndsInACardHeld) {
  engine::Random rng(11);
  for (int i = 0; i < 50000; ++i) {
    BotView v;
    v.qntPlayers = 1 + rng.Range(0, 3);
    v.seatNumber = 1 + rng.Range(0, v.seats());
    v.rodada = rng.Range(0, v.seats());
    v.jogadorDaVez = v.seatNumber;
    v.tricksDone = rng.Range(0, 3);
    v.firstTrickTeam = v.tricksDone == 0 ? 0 : rng.Range(0, 3);
    // Two finished tricks leave one card and none leave three, so hand and trick stay in step in
    // each snapshot.
    v.cardCount = 3 - v.tricksDone;
    // Two thirds ordinary cards, one third manilhas. Slots past cardCount are not filled, and the
    // range checks below catch a choice that lands there.
    for (int k = 0; k < v.cardCount; ++k) v.cards[k] = rng.Range(0, 3) ? 1 + rng.Range(0, 13) : 20 + rng.Range(0, 4);
    v.cardWinningValue = v.rodada == 0 ? 0 : rng.Range(0, 24);
    v.cardWinningTeam = v.rodada == 0 ? 0 : rng.Range(0, 3);
    v.botAgressivo = rng.Range(0, 2);
    v.trucoRandom = rng.Range(0, 100);
    v.trucoId = rng.Range(0, 5);
    v.trucoTeam = rng.Range(0, 3);
    // With a call pending (1) or a check declined (2) the rules may not ask for another check, or
    // DecideTurn would have no card to play after declining.
    for (int p = 1; p <= 2; ++p) {
      v.podeTrucar = p;
      const CardChoice choice = BotRules::ChooseCard(v);
      ASSERT_EQ(choice.kind, CardChoice::Play) << choice.rule;
      ASSERT_GE(choice.card, 0) << choice.rule;
      ASSERT_LT(choice.card, v.cardCount) << choice.rule;
    }
    v.podeTrucar = 0;
    const TurnDecision d = BotRules::DecideTurn(v);
    if (d.kind == TurnDecision::PlayCard) {
      ASSERT_GE(d.card, 0) << d.rule;
      ASSERT_LT(d.card, v.cardCount) << d.rule;
    } else {
      // A call is allowed just where winning the current trick takes the hand, so CanWin has to
      // hold for each call the random snapshots produce.
      ASSERT_TRUE(BotRules::CanWin(v));
    }
  }
}

// --- answers, the special hand, aggressiveness -------------------------------

TEST(BotRulesTest, TrucoAnswers) {
  struct Row {
    const char* name;
    int qntPlayers, seat, jogadorDaVez, rodada, tricksDone, firstTrick;
    int W, TW;
    // The cards still in hand. An empty list is a bot that has played its last one, so what counts
    // is the card on the table: a winning manilha (21) of its team gives 1, a winning TRES (13)
    // gives 0.
    std::vector<int> cards;
    int answer;
  };
  // The caller is the seat on turn (jogadorDaVez).
  const Row rows[] = {
      // Not a possible last trick, still to play.
      {"first trick, to play, empty table on two seats", 1, 2, 1, 0, 0, 0, 0, 0, {1, 2, 3}, 1},
      {"first trick, to play, cannot kill, holds a three", 2, 2, 1, 1, 0, 0, 13, 2, {13, 2, 3}, 1},
      {"first trick, to play, cannot kill, weak", 2, 2, 1, 1, 0, 0, 13, 2, {12, 2, 3}, 0},
      {"first trick, to play, kills a rival's king", 2, 4, 3, 2, 0, 0, 10, 1, {11, 2, 3}, 1},
      // Not a possible last trick, already played.
      {"first trick, played, weak", 1, 2, 1, 1, 0, 0, 10, 2, {1, 2}, 0},
      {"first trick, played, zap kills", 1, 2, 1, 1, 0, 0, 10, 2, {1, 23}, 1},
      {"first trick, played, espadas does not count", 1, 2, 1, 1, 0, 0, 10, 2, {1, 21}, 0},
      {"first trick, played, copas counts", 1, 2, 1, 1, 0, 0, 10, 2, {1, 22}, 1},
      {"first trick, played, ouros counts", 1, 2, 1, 1, 0, 0, 10, 2, {1, 20}, 1},
      {"won first, played, a three kills but is no manilha", 1, 2, 1, 1, 1, 2, 10, 2, {13}, 0},
      {"first trick, played, no kill but a three", 1, 2, 1, 1, 0, 0, 13, 2, {13}, 1},
      {"first trick, played, no kill, a two", 1, 2, 1, 1, 0, 0, 13, 2, {12}, 0},
      {"first trick, played, winning with a manilha", 1, 2, 1, 1, 0, 0, 20, 2, {12, 2}, 1},
      // Possible last trick.
      {"lost first, to play, can kill", 2, 4, 3, 2, 1, 1, 10, 1, {11}, 1},
      {"lost first, to play, cannot kill", 2, 4, 3, 2, 1, 1, 13, 1, {11}, 0},
      {"tied first, raise answered by the caller on turn", 1, 2, 2, 1, 1, 0, 10, 1, {11, 1}, 1},
      {"last trick, played, winning with a manilha", 1, 2, 1, 1, 2, 1, 21, 2, {}, 1},
      {"last trick, played, winning with a three", 1, 2, 1, 1, 2, 1, 13, 2, {}, 0},
      {"last trick, played, losing", 1, 2, 1, 1, 2, 1, 0, 0, {}, 0},
  };
  for (const Row& row : rows) {
    BotView v;
    v.qntPlayers = row.qntPlayers;
    v.seatNumber = row.seat;
    v.jogadorDaVez = row.jogadorDaVez;
    v.rodada = row.rodada;
    v.tricksDone = row.tricksDone;
    v.firstTrickTeam = row.firstTrick;
    v.cardWinningValue = row.W;
    v.cardWinningTeam = row.TW;
    v.cardCount = int(row.cards.size());
    for (size_t i = 0; i < row.cards.size(); ++i) v.cards[i] = row.cards[i];
    // Example: in the first trick, with 10 winning for the caller's team and the bot's card
    // already played, holding 20, 22 or 23 gives 1 but 21 gives 0. If the table shows 13, a held
    // 13 gives 1 and a 12 gives 0. When the trick may be the last and the bot is still to play,
    // beating the card decides: 11 against 10 gives 1, against 13 it gives 0.
    EXPECT_EQ(BotRules::CheckPedidoTruco(v), row.answer) << row.name;
  }
}

TEST(BotRulesTest, AuxiliaryChecks) {
  BotView v;
  v.qntPlayers = 2;
  v.seatNumber = 4;
  // Seat 1 calls with R = 1 (seat 4 led): still to play are 1, 2, 3.
  v.jogadorDaVez = 1;
  v.rodada = 1;
  // The bot in seat 4 led this trick, so it has no card left to drop in it.
  EXPECT_FALSE(BotRules::NeedDropCard(v));
  v.seatNumber = 2;
  EXPECT_TRUE(BotRules::NeedDropCard(v));
  v.seatNumber = 1;  // a raise answered by the caller on turn
  EXPECT_TRUE(BotRules::NeedDropCard(v));
  v.rodada = 3;  // seat 1 plays last
  v.seatNumber = 2;
  EXPECT_FALSE(BotRules::NeedDropCard(v));

  // What it takes to beat the card on the table. On four seats a card over a rival's, or onto an
  // empty table, must also be above 6: a 6 over a rival's 5 does not count, while over the
  // partner's 5 it does. Equal strength does not kill, as 13 against 13 shows.
  struct KillRow {
    int seats, W, TW;
    std::vector<int> cards;
    bool kills;
  };
  const KillRow kills[] = {
      {1, 0, 0, {1}, true},          // nothing played on two seats
      {2, 0, 0, {1, 2, 3}, false},   // four seats: needs a card above 6
      {2, 0, 0, {1, 2, 8}, true},
      {2, 5, 1, {6}, false},         // beats a rival's card but is not above 6
      {2, 5, 2, {6}, true},          // over the partner, any higher card
      {2, 13, 1, {13, 12}, false},
  };
  for (const KillRow& row : kills) {
    BotView k;
    k.qntPlayers = row.seats;
    k.seatNumber = 2;
    k.cardWinningValue = row.W;
    k.cardWinningTeam = row.TW;
    k.cardCount = int(row.cards.size());
    for (size_t i = 0; i < row.cards.size(); ++i) k.cards[i] = row.cards[i];
    EXPECT_EQ(BotRules::CanKillCardWinning(k), row.kills) << row.seats << " W=" << row.W << " TW=" << row.TW;
  }

  // Seen from team 2. canWin means that winning this trick takes the hand: true after a tie or an
  // own first trick, and in the third. canBeLast means that the rivals could end the hand here:
  // true after a tie or a lost first trick, and in the third. After an own first trick a loss just
  // leads to a third one, so it is false there.
  struct TrickRow {
    int S, F0;
    bool canWin, canBeLast;
  };
  for (const TrickRow& row : {TrickRow{0, 0, false, false}, TrickRow{1, 2, true, false}, TrickRow{1, 0, true, true},
                              TrickRow{1, 1, false, true}, TrickRow{2, 1, true, true}}) {
    BotView t;
    t.seatNumber = 2;
    t.tricksDone = row.S;
    t.firstTrickTeam = row.F0;
    EXPECT_EQ(BotRules::CanWin(t), row.canWin) << row.S << "/" << row.F0;
    EXPECT_EQ(BotRules::CanBeLastRound(t), row.canBeLast) << row.S << "/" << row.F0;
  }

  // Place groups by rodada: two seats give 2 throughout, four seats 0, 0, 2, 2 and six seats 0, 0,
  // 1, 1, 2, 2. Values of rodada beyond a smaller table's seats are asked too and stay in the last
  // group.
  for (int r = 0; r < 6; ++r) {
    BotView p;
    p.rodada = r;
    p.qntPlayers = 1;
    EXPECT_EQ(BotRules::CheckPlayerAction(p), 2);
    p.qntPlayers = 2;
    EXPECT_EQ(BotRules::CheckPlayerAction(p), r < 2 ? 0 : 2);
    p.qntPlayers = 3;
    EXPECT_EQ(BotRules::CheckPlayerAction(p), r < 2 ? 0 : (r <= 3 ? 1 : 2));
  }
  // The second argument changes the bar: the same cards 12, 13 and 11 hold two great ones for 1
  // and a single one for 2.
  const int hand[] = {12, 13, 11};
  EXPECT_EQ(BotRules::CheckGreatCards(hand, 1), 2);
  EXPECT_EQ(BotRules::CheckGreatCards(hand, 2), 1);
}

TEST(BotRulesTest, SpecialHandDecision) {
  // 2x2, team 2 = seat indexes 1 and 3.
  std::vector<SeatCards> seats(4);
  seats[0] = {{23, 22, 21}, 3};  // the other team's cards do not count
  seats[1] = {{12, 1, 2}, 3};
  seats[3] = {{3, 4, 11}, 3};
  // Of team 2's six cards just the 12 counts; the 11 and those below do not. Seat index 2 stays
  // empty, as it belongs to the other team.
  int good = BotRules::GetGoodCardsCountFromMyTeam(seats, 2);
  EXPECT_EQ(good, 1);
  // The bot needs at least as many good cards as there are players in a team: 1 for a team of 2 is
  // refused and 2 accepted, and further down 1 for a team of 1 passes while 2 for a team of 3 does
  // not.
  EXPECT_FALSE(BotRules::BotAnswerDecide11Hand(false, good, 2));
  seats[3].cards[2] = 20;
  good = BotRules::GetGoodCardsCountFromMyTeam(seats, 2);
  EXPECT_EQ(good, 2);
  EXPECT_TRUE(BotRules::BotAnswerDecide11Hand(false, good, 2));
  EXPECT_TRUE(BotRules::BotAnswerDecide11Hand(true, 0, 2));  // the human decides
  EXPECT_TRUE(BotRules::BotAnswerDecide11Hand(false, 1, 1));
  EXPECT_FALSE(BotRules::BotAnswerDecide11Hand(false, 2, 3));
}

// Flags are worked out per team in playing order from the leading index. If a later seat holds
// more good cards than the team's first to play, it goes on and the first goes off; if none does,
// the first and the last go on. Other seats keep the flag they had.
TEST(BotRulesTest, AggressivenessPerHand) {
  // Seats with g good cards each and their flags before.
  auto seatsOf = [](std::vector<int> goods, std::vector<bool> before = {}) {
    std::vector<SeatCards> seats;
    for (size_t k = 0; k < goods.size(); ++k) {
      SeatCards s;
      s.cardCount = 3;
      // A TRES (13) stands for a good card, and the other slots keep their default. A count in
      // goods must not exceed the three cards of a hand.
      for (int i = 0; i < goods[k]; ++i) s.cards[i] = 13;
      // A short or missing list of flags reads as false for the seats it does not reach.
      s.botAgressivo = k < before.size() && before[k];
      seats.push_back(s);
    }
    return seats;
  };
  // 4 seats, leading index 0: team 2 plays 1 then 3.
  EXPECT_EQ(BotRules::CheckBotsCards(seatsOf({0, 1, 0, 2}), 0), (std::vector<bool>{true, false, true, true}));
  // 2 against 2 beats nobody, so index 1 stays on; in the row above, 2 against 1 switched it off.
  EXPECT_EQ(BotRules::CheckBotsCards(seatsOf({0, 2, 0, 2}), 0), (std::vector<bool>{true, true, true, true}));
  // Leading index 2: team 1 plays 2 then 0; team 2 plays 3 then 1.
  EXPECT_EQ(BotRules::CheckBotsCards(seatsOf({1, 0, 0, 1}), 2), (std::vector<bool>{true, true, false, true}));
  // With one seat a team, that seat is both first and last, so it goes on.
  EXPECT_EQ(BotRules::CheckBotsCards(seatsOf({0, 0}), 1), (std::vector<bool>{true, true}));
  // 6 seats, leading index 0: team 1 plays 0, 2, 4; team 2 plays 1, 3, 5.
  // Team 1: index 4 beats index 0 -> 4 on, 0 off, 2 keeps. Team 2: nobody
  // beats index 1 -> 1 and 5 on, 3 keeps its value.
  EXPECT_EQ(BotRules::CheckBotsCards(seatsOf({1, 2, 0, 0, 2, 1}, {false, false, true, true, false, false}), 0),
            (std::vector<bool>{false, true, true, true, true, true}));
  // Both index 2 and index 4, with 2 and 3 good cards, beat index 0's single one, so both go on
  // and the flag index 0 had before is cleared. Index 3 keeps its false.
  EXPECT_EQ(BotRules::CheckBotsCards(seatsOf({1, 2, 2, 0, 3, 1}, {true}), 0),
            (std::vector<bool>{false, true, true, false, true, true}));
  // Leading index 3: team 2 plays 3, 5, 1; team 1 plays 4, 0, 2.
  EXPECT_EQ(BotRules::CheckBotsCards(seatsOf({2, 1, 0, 0, 1, 0}), 3),
            (std::vector<bool>{true, true, false, false, false, false}));
}

// Fourth of four seats, so the place group is 2, as CheckPlayerAction gives it. The comparison
// fixes both the order and the wording of the three lines.
TEST(BotRulesTest, TeamTableLogLines) {
  BotView v;
  v.qntPlayers = 2;
  v.rodada = 3;
  v.botAgressivo = true;
  EXPECT_EQ(BotRules::TeamTableLogLines(v),
            (std::vector<std::string>{"Bot pAction=2", "Bot rodada=3", "Bot botAgressivo=true"}));
}

}  // namespace
}  // namespace truco
