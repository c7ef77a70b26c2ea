#include "game/match/search/SearchBot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/match/rules/OfflineTable.h"
#include "game/match/search/SearchSeat.h"
#include "game/match/search/TrucoSearchGame.h"
#include "platform/engine/core/Random.h"

namespace truco {
namespace {

// The rules' draws (bots' covers) from a seeded generator.
class Source final : public RandomSource {
 public:
  explicit Source(std::uint64_t seed) : rng_(seed) {}
  int Range(int min, int maxExclusive) override { return rng_.Range(min, maxExclusive); }

 private:
  engine::Random rng_;
};

Card CardOf(const std::string& text) {
  const auto card = Card::FromString(text);
  EXPECT_TRUE(card.has_value()) << text;
  return card.value_or(Card{});
}

// The ordering that puts `top` (the turned card, then each pass's cards seat
// by seat) on top of the deck; the rest follows in natural order.
DeckOrdering OrderingFor(int modalidade, const std::vector<std::string>& top) {
  DeckOrdering identity;
  identity.size = std::uint8_t(MatchConfig::DeckSize(modalidade));
  for (int i = 0; i < identity.size; ++i) identity.order[i] = std::uint8_t(i);
  std::array<Card, kMaxDeckSize> deck;
  EXPECT_TRUE(TrucoState::OrderedDeck(modalidade, identity, deck));
  std::vector<Card> target;
  for (const auto& t : top) target.push_back(CardOf(t));
  for (int i = 0; i < identity.size; ++i)
    if (std::none_of(target.begin(), target.end(), [&](const Card& c) { return c.SameFace(deck[i]); }))
      target.push_back(deck[i]);
  // Swaps i <-> order[i] in turn: bring each wanted card to its place.
  DeckOrdering o = identity;
  for (int i = 0; i < identity.size; ++i) {
    int j = i;
    while (!deck[j].SameFace(target[i])) ++j;
    o.order[i] = std::uint8_t(j);
    std::swap(deck[i], deck[j]);
  }
  return o;
}

// A scripted table: a deal, then actions, each applied and remembered.
struct Table {
  TrucoState state;
  TableMemory memory;
  Source random{5};

  Table(int players, int p1, int p2, const std::vector<std::string>& top) : state(Config(players)) {
    state.time01Point = p1;
    state.time02Point = p2;
    Do(TrucoAction::MakeDeal(OrderingFor(PAULISTA_SUJO, top)));
  }
  static MatchConfig Config(int players) {
    MatchConfig c;
    c.qntPlayers = players;
    return c;
  }
  void Do(const TrucoAction& a) {
    const TrucoEvents e = state.Apply(a, random);
    ASSERT_TRUE(e.ok()) << e.error;
    memory.Observe(e);
  }
  void Play(int seat, const std::string& card) {
    const Card c = CardOf(card);
    const TrucoSeat& s = state.seats[seat - 1];
    for (int i = 0; i < s.cardCount; ++i)
      if (s.pCards[i].SameFace(c)) return Do(TrucoAction::Make(TrucoAction::PlayCard, seat, s.pCards[i].idCard));
    FAIL() << card << " is not in seat " << seat << "'s hand";
  }
  void Call(int seat) { Do(TrucoAction::Make(TrucoAction::CallTruco, seat)); }
  // The card a play action puts down, as text ("" for anything else).
  std::string CardText(const TrucoAction& a) const {
    if (a.kind != TrucoAction::PlayCard) return "";
    const Card* c = state.HandCard(a.seat, a.card);
    return c ? c->GetCardStr() + (a.covered ? " covered" : "") : "?";
  }
};

SearchBotOptions Budget(int iterations, std::uint64_t seed = 11) {
  SearchBotOptions o;
  o.iterations = iterations;
  o.seed = seed;
  return o;
}

// The turned card is SEIS-OUROS throughout, so the four SETE are the
// manilhas and SETE-PAUS is the zap. In a 1x1 hand seat 2 leads first.

Table ZapAgainstAKnownCard(const std::string& rivalLast) {
  // At 11-11 nobody may call: the hand is worth its point and the game.
  Table t(1, 11, 11, {"SEIS-OUROS", "SETE-PAUS", "REIS-ESPADAS", "QUATRO-COPAS", "SETE-COPAS", "REIS-OUROS", rivalLast});
  t.Play(2, "REIS-ESPADAS");
  t.Play(1, "REIS-OUROS");   // tied: the next trick decides
  t.Play(2, "SETE-COPAS");   // face up, beaten only by the zap
  return t;
}

Table ASureHand(const std::vector<std::string>& rival) {
  Table t(1, 0, 0, {"SEIS-OUROS", "SETE-PAUS", rival[0], "TRES-COPAS", rival[1], "QUATRO-ESPADAS", rival[2]});
  t.Play(2, rival[0]);
  t.Play(1, "TRES-COPAS");  // seat 1 takes the first trick and leads with the zap in hand
  return t;
}

Table AHopelessCall(const std::string& rivalLast) {
  Table t(1, 0, 0, {"SEIS-OUROS", "QUATRO-OUROS", "DAMA-COPAS", "DOIS-COPAS", "TRES-PAUS", "CINCO-OUROS", rivalLast});
  t.Play(2, "DAMA-COPAS");
  t.Play(1, "DOIS-COPAS");   // seat 1 wins the first trick
  t.Play(1, "CINCO-OUROS");
  t.Play(2, "TRES-PAUS");    // seat 2 the second, and leads the last
  t.Call(2);                 // against seat 1's last card, the weakest four
  return t;
}

TEST(SearchBotTest, SanityPositionsWithOneRightAnswer) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    {
      Table t = ZapAgainstAKnownCard("CINCO-PAUS");
      SearchBot bot(Budget(800, seed));
      EXPECT_EQ(t.CardText(bot.Decide(t.state, t.memory, 1)), "SETE-PAUS") << "seed " << seed;
    }
    {
      // Nothing beats the zap and the first trick is won: the hand is sure,
      // so it raises the stakes before playing.
      Table t = ASureHand({"DAMA-OUROS", "CINCO-COPAS", "AS-PAUS"});
      SearchBot bot(Budget(800, seed));
      EXPECT_EQ(bot.Decide(t.state, t.memory, 1).kind, TrucoAction::CallTruco) << "seed " << seed;
    }
    {
      Table t = AHopelessCall("AS-OUROS");
      SearchBot bot(Budget(800, seed));
      const TrucoAction a = bot.Decide(t.state, t.memory, 1);
      EXPECT_EQ(a.kind, TrucoAction::AnswerTruco);
      EXPECT_EQ(int(a.answer), 0) << "seed " << seed << ": it must run";
    }
  }
}

TEST(SearchBotTest, TheOtherSeatsHiddenCardsNeverChangeTheDecision) {
  // Pairs of tables that seat 1 cannot tell apart: only the rival's unplayed
  // cards differ. Same seed and budget: the same decision and the same search.
  struct Pair {
    Table a, b;
  };
  std::vector<Pair> pairs;
  pairs.push_back({ZapAgainstAKnownCard("CINCO-PAUS"), ZapAgainstAKnownCard("TRES-OUROS")});
  pairs.push_back({ASureHand({"DAMA-OUROS", "CINCO-COPAS", "AS-PAUS"}), ASureHand({"DAMA-OUROS", "SETE-OUROS", "DOIS-PAUS"})});
  pairs.push_back({AHopelessCall("AS-OUROS"), AHopelessCall("QUATRO-PAUS")});
  // The first decision of a hand, the rival's whole hand different.
  pairs.push_back({Table(1, 0, 0, {"SEIS-OUROS", "AS-COPAS", "DAMA-OUROS", "TRES-ESPADAS", "CINCO-COPAS", "QUATRO-PAUS", "AS-PAUS"}),
                   Table(1, 0, 0, {"SEIS-OUROS", "AS-COPAS", "DAMA-OUROS", "TRES-ESPADAS", "SETE-COPAS", "QUATRO-PAUS", "SETE-PAUS"})});
  pairs.back().a.Play(2, "DAMA-OUROS");
  pairs.back().b.Play(2, "DAMA-OUROS");
  for (size_t i = 0; i < pairs.size(); ++i) {
    ASSERT_NE(pairs[i].a.state, pairs[i].b.state);
    for (std::uint64_t seed : {4u, 9u}) {
      SearchBot a(Budget(400, seed)), b(Budget(400, seed));
      EXPECT_EQ(a.Decide(pairs[i].a.state, pairs[i].a.memory, 1), b.Decide(pairs[i].b.state, pairs[i].b.memory, 1))
          << "pair " << i;
      EXPECT_EQ(a.LastStats().nodes, b.LastStats().nodes) << "pair " << i;
      EXPECT_EQ(a.LastStats().playoutSteps, b.LastStats().playoutSteps) << "pair " << i;
    }
  }
}

// Plays one match with the search bot at `searchSeats`, the table's own
// choices elsewhere; returns the state's text at the end and every action.
struct Played {
  std::string finalState;
  std::vector<TrucoAction> actions;
  std::set<std::string> decisionKinds;  // of the search seats
};

Played PlayMatch(int players, int modalidade, std::set<int> searchSeats, std::uint64_t seed, int iterations) {
  MatchConfig c;
  c.qntPlayers = players;
  c.modalidade = modalidade;
  c.melhorDe = 1;
  Source random(seed);
  OfflineTable table(c, random);
  std::vector<std::unique_ptr<SearchSeat>> seats;
  for (int s : searchSeats) {
    seats.push_back(std::make_unique<SearchSeat>(Budget(iterations, seed * 10 + s)));
    table.players[s] = seats.back().get();
  }
  Played out;
  while (!table.state.IsOver()) {
    const TrucoState before = table.state;
    const int seat = before.CurrentSeat();
    const TrucoAction next = table.NextAction();
    // NextAction decided; Step applies the same (the search seats are deterministic).
    EXPECT_TRUE(before.IsLegal(next));
    out.actions.push_back(next);
    if (searchSeats.count(seat)) {
      const char* names[] = {"deal", "card", "truco", "propose", "proposal answer", "answer", "special", "signal"};
      std::string kind = names[next.kind];
      if (next.kind == TrucoAction::PlayCard && next.covered) kind = "covered card";
      if (next.kind == TrucoAction::AnswerTruco) kind += " " + std::to_string(next.answer);
      out.decisionKinds.insert(kind);
    }
    table.state = before;
    if (!table.Step() && !table.state.IsOver()) {
      ADD_FAILURE() << "refused";
      break;
    }
  }
  EXPECT_EQ(table.refusals(), 0);
  out.finalState = table.state.ToText();
  return out;
}

TEST(SearchBotTest, APartnerWhoseProposalWasDeclinedPlaysACard) {
  // 2x2: seat 3 proposes, the person (seat 1) declines; seat 3 must play.
  Table t(2, 0, 0, {"SEIS-OUROS", "QUATRO-OUROS", "CINCO-OUROS", "SETE-PAUS", "CINCO-COPAS", "DAMA-OUROS",
                    "DAMA-ESPADAS", "TRES-COPAS", "QUATRO-COPAS", "VALETE-OUROS", "VALETE-ESPADAS", "SETE-COPAS",
                    "VALETE-PAUS"});
  // Seat 2 leads the first hand; seat 3 follows.
  t.Play(2, "CINCO-OUROS");
  ASSERT_EQ(t.state.CurrentSeat(), 3);
  t.state.vencedoresRodada[0] = 0;  // calls open from the second trick; here a tie lets the partner propose
  t.state.rodadasCount = 1;
  ASSERT_TRUE(t.state.CanCallTruco(3));
  t.Do(TrucoAction::Make(TrucoAction::ProposeTruco, 3));
  t.Do(TrucoAction::Make(TrucoAction::AnswerProposal, 1, 0));
  std::vector<TrucoAction> actions;
  TrucoSearchGame::SeatActions(t.state, actions);
  for (const TrucoAction& a : actions) EXPECT_EQ(a.kind, TrucoAction::PlayCard);
  SearchBot bot(Budget(200));
  EXPECT_EQ(bot.Decide(t.state, t.memory, 3).kind, TrucoAction::PlayCard);
}

TEST(SearchBotTest, SameSeedAndBudgetGiveTheSameMatch) {
  const Played a = PlayMatch(1, PAULISTA_SUJO, {2}, 21, 120);
  const Played b = PlayMatch(1, PAULISTA_SUJO, {2}, 21, 120);
  EXPECT_EQ(a.finalState, b.finalState);
  EXPECT_EQ(a.actions, b.actions);
}

TEST(SearchBotTest, TakesEveryKindOfDecisionASeatTakes) {
  // Search at every seat of team tables and one against one, every variant:
  // each action legal, and between them every kind of decision.
  std::set<std::string> kinds;
  for (int players : {1, 2, 3})
    for (int modalidade : {PAULISTA_SUJO, PAULISTA_LIMPO, MINEIRO}) {
      std::set<int> all;
      for (int s = 1; s <= 2 * players; ++s) all.insert(s);
      for (std::uint64_t seed : {1u, 2u}) {
        const Played p = PlayMatch(players, modalidade, all, seed + 100 * players + 10 * modalidade, 40);
        kinds.insert(p.decisionKinds.begin(), p.decisionKinds.end());
      }
    }
  for (const char* kind : {"card", "covered card", "truco", "propose", "proposal answer", "answer 0", "answer 1",
                           "answer 2", "special"})
    EXPECT_TRUE(kinds.count(kind)) << kind;
}

}  // namespace
}  // namespace truco
