#include "game/match/EasyBotRules.h"

#include <gtest/gtest.h>

#include <set>

namespace truco {
namespace {

// One against one, third trick, leading with a manilha after winning the
// first: the rule bots always consider truco here (chance 100).
BotView StrongLastTrick() {
  BotView v;
  v.seatNumber = 2;
  v.jogadorDaVez = 2;
  v.qntPlayers = 1;
  v.tricksDone = 2;
  v.firstTrickTeam = 2;
  v.cards = {23, 0, 0};
  v.cardCount = 1;
  v.trucoRandom = 0;
  return v;
}

TEST(EasyBotRulesTest, NeverCallsTrucoByItself) {
  const BotView v = StrongLastTrick();
  ASSERT_EQ(BotRules::DecideTurn(v).kind, TurnDecision::CallTruco);
  for (std::uint32_t draw = 0; draw < 64; ++draw) {
    const TurnDecision d = EasyBotRules::DecideTurn(v, draw);
    EXPECT_EQ(d.kind, TurnDecision::PlayCard);
    EXPECT_EQ(d.card, 0);
    EXPECT_EQ(d.podeTrucar, 2);
  }
}

TEST(EasyBotRulesTest, HalfTheTurnsPlayTheRulesCardTheOthersAnyCard) {
  BotView v;
  v.seatNumber = 2;
  v.jogadorDaVez = 2;
  v.qntPlayers = 1;
  v.rodada = 1;
  v.cardWinningValue = 8;  // following a DAMA: the rules take it with the AS
  v.cardWinningTeam = 1;
  v.cards = {1, 22, 11};
  v.cardCount = 3;
  const int rulesCard = BotRules::DecideTurn(v).card;
  ASSERT_EQ(rulesCard, 2);
  std::set<int> randomCards;
  for (std::uint32_t draw = 0; draw < 60; ++draw) {
    const TurnDecision d = EasyBotRules::DecideTurn(v, draw);
    if (draw % 2 == 0) {
      EXPECT_EQ(d.card, rulesCard);
    } else {
      randomCards.insert(d.card);
    }
  }
  EXPECT_EQ(randomCards, (std::set<int>{0, 1, 2}));
}

}  // namespace
}  // namespace truco
