/*
 * Checks the card text form, the deck's natural order, its shuffling and dealing, and the strength
 * of a card against the turned one. Decks are compared as lists of card texts taken before and
 * after a change, so a failure prints readable cards. Orderings are index lists: GenerateShuffle
 * draws one and SetDeckOrdering applies it as swaps, which changes the deck in place until
 * RemountDeck restores it. The strength table at the end calls CardStrength directly, without a
 * deck.
 */
#include "game/match/Deck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/match/rules/CardStrength.h"
#include "platform/engine/core/Debug.h"

namespace truco {
namespace {

std::vector<std::string> Strs(const std::vector<Card>& cards) {
  std::vector<std::string> out;
  for (const Card& c : cards) out.push_back(c.GetCardStr());
  return out;
}

// A bad text fails the test through EXPECT but does not stop it: a default Card comes back, so the
// caller does not read an empty optional.
Card C(std::string_view text) {
  auto card = Card::FromString(text);
  EXPECT_TRUE(card.has_value()) << text;
  return card.value_or(Card{});
}

TEST(CardTest, TextFormRoundTripsAndRejectsBadText) {
  EXPECT_EQ(C("TRES-COPAS").GetCardStr(), "TRES-COPAS");
  EXPECT_EQ(C("TRES-COPAS").Number, TRES);
  EXPECT_EQ(C("TRES-COPAS").Suit, COPAS);
  EXPECT_EQ(C("QUATRO-PAUS").value, 1);
  // Both halves have to be present and spelled exactly: a missing rank or suit, a cut-off suit, a
  // rank that does not exist and lower case all give no card.
  for (const char* bad : {"", "TRES", "TRES-", "-COPAS", "TRES-COPA", "ONZE-PAUS", "tres-copas"}) {
    EXPECT_FALSE(Card::FromString(bad).has_value()) << bad;
  }
  EXPECT_EQ(CardPictureName(TRES, COPAS), "13-2");
  EXPECT_EQ(CardPictureName(QUATRO, PAUS), "1-3");
}

TEST(DeckTest, VariantsHaveTheirRanksInNaturalOrder) {
  struct Row {
    int modalidade;
    size_t size;
    std::set<int> ranks;
  };
  // Numbers 5 to 7 belong to no rank here: SETE is 4 and DAMA is 8. Ten ranks in four suits give
  // 40 cards, the six from 8 up give 24.
  const std::set<int> full = {1, 2, 3, 4, 8, 9, 10, 11, 12, 13};
  for (const Row& row : {Row{PAULISTA_SUJO, 40, full}, Row{PAULISTA_LIMPO, 24, {8, 9, 10, 11, 12, 13}},
                         Row{MINEIRO, 40, full}}) {
    Deck deck(row.modalidade);
    ASSERT_EQ(deck.DeckOfCards.size(), row.size);
    std::set<int> ranks;
    std::set<std::string> unique;
    for (const Card& c : deck.DeckOfCards) {
      ranks.insert(c.Number);
      unique.insert(c.GetCardStr());
      EXPECT_EQ(c.value, c.Number);
    }
    EXPECT_EQ(ranks, row.ranks);
    EXPECT_EQ(unique.size(), row.size);
  }
  Deck sujo(PAULISTA_SUJO);
  const auto s = Strs(sujo.DeckOfCards);
  EXPECT_EQ(std::vector<std::string>(s.begin(), s.begin() + 5),
            (std::vector<std::string>{"QUATRO-OUROS", "CINCO-OUROS", "SEIS-OUROS", "SETE-OUROS", "DAMA-OUROS"}));
  EXPECT_EQ(s.back(), "TRES-PAUS");
  // A suit takes ten places here, so index 10 opens the second suit; in the short deck it takes
  // six, hence index 6 below.
  EXPECT_EQ(s[10], "QUATRO-ESPADAS");  // suit-major
  EXPECT_EQ(Strs(Deck(PAULISTA_LIMPO).DeckOfCards)[6], "DAMA-ESPADAS");
}

TEST(DeckTest, InvalidVariantGivesAnEmptyDeckAndLogsShuffleFailure) {
  engine::LogCapture log;
  Deck deck(7);
  EXPECT_EQ(deck.gameMode, 0);
  EXPECT_TRUE(deck.DeckOfCards.empty());
  engine::Random rng(1);
  EXPECT_TRUE(deck.GenerateShuffle(rng).empty());
  EXPECT_TRUE(log.Contains("GenerateShuffle DeckOfCards count==0"));
  EXPECT_TRUE(log.Contains("orderToUse is invalid failed GenerateShuffle"));
  EXPECT_TRUE(log.Contains("DeckOfCards initialized count=0"));
}

TEST(DeckTest, OrderingIsASequenceOfSwaps) {
  Deck deck(PAULISTA_SUJO);
  const auto natural = Strs(deck.DeckOfCards);
  std::vector<int> identityLike(40);
  for (int i = 0; i < 40; ++i) identityLike[i] = i;

  // Swaps run from index 0 up on the current deck: 0 with 1, then 1 with 0, which puts both cards
  // back. Read as a plain permutation, the same list would leave them exchanged.
  std::vector<int> swapTwice = identityLike;
  swapTwice[0] = 1;
  swapTwice[1] = 0;
  EXPECT_TRUE(deck.SetDeckOrdering(swapTwice));
  EXPECT_EQ(Strs(deck.DeckOfCards), natural);

  std::vector<int> cycle = identityLike;
  // From A B C: swapping 0 with 1 gives B A C, 1 with 2 gives B C A, 2 with 0 gives A C B, the
  // order expected below.
  cycle[0] = 1;
  cycle[1] = 2;
  cycle[2] = 0;
  deck.RemountDeck();
  EXPECT_TRUE(deck.SetDeckOrdering(cycle));
  const auto got = Strs(deck.DeckOfCards);
  EXPECT_EQ(got[0], natural[0]);
  EXPECT_EQ(got[1], natural[2]);
  EXPECT_EQ(got[2], natural[1]);
  EXPECT_EQ(got[3], natural[3]);
}

TEST(DeckTest, BadOrderingEntriesAreSkipped) {
  engine::LogCapture log;
  Deck deck(PAULISTA_LIMPO);
  const auto natural = Strs(deck.DeckOfCards);
  std::vector<int> ordering(24, 0);
  for (int i = 0; i < 24; ++i) ordering[i] = i;
  // Index 24 is one past the end of the 24-card deck. Just the two bad entries are skipped; the
  // others name their own place, so the deck stays natural while the call returns false.
  ordering[0] = 24;
  ordering[1] = -3;
  EXPECT_FALSE(deck.SetDeckOrdering(ordering));
  EXPECT_EQ(Strs(deck.DeckOfCards), natural);
  EXPECT_TRUE(log.Contains("wrong index newIndex=24"));
  EXPECT_TRUE(log.Contains("wrong index newIndex=-3"));
  EXPECT_TRUE(log.Contains("Shuffle deck of DeckOfCards=24 deckordering=24"));

  const std::vector<int> shortOrdering = {3, 2};  // applied as far as it goes
  EXPECT_FALSE(deck.SetDeckOrdering(shortOrdering));
  EXPECT_EQ(deck.DeckOfCards[0].GetCardStr(), natural[3]);
  EXPECT_EQ(deck.DeckOfCards.size(), 24u);
}

TEST(DeckTest, ShuffleIsAPermutationAndReplaysFromItsSeed) {
  Deck deck(MINEIRO);
  engine::Random a(42), b(42);
  const auto first = deck.GenerateShuffle(a);
  EXPECT_EQ(first, deck.GenerateShuffle(b));
  EXPECT_EQ(std::set<int>(first.begin(), first.end()).size(), 40u);
  EXPECT_EQ(*std::max_element(first.begin(), first.end()), 39);
  EXPECT_NE(first, deck.GenerateShuffle(a));
  // Applying it keeps every card once.
  deck.SetDeckOrdering(first);
  const auto after = Strs(deck.DeckOfCards);
  EXPECT_EQ(std::set<std::string>(after.begin(), after.end()).size(), 40u);
}

TEST(DeckTest, GoFishTakesFromTheTopAndForceMakesTheViraASeven) {
  Deck deck(PAULISTA_SUJO);
  EXPECT_EQ(deck.GoFish().GetCardStr(), "QUATRO-OUROS");
  EXPECT_EQ(Strs(deck.GoFish(2)), (std::vector<std::string>{"CINCO-OUROS", "SEIS-OUROS"}));
  EXPECT_EQ(deck.DeckOfCards.size(), 37u);
  deck.RemountDeck();
  deck.ApplyForceDeck();
  // The SETE from index 3 and the QUATRO from index 0 trade places, so neither is lost.
  EXPECT_EQ(deck.DeckOfCards[0].GetCardStr(), "SETE-OUROS");
  EXPECT_EQ(deck.DeckOfCards[3].GetCardStr(), "QUATRO-OUROS");
  deck.ForceCardDeck(TRES, 5);
  EXPECT_EQ(deck.DeckOfCards[5].GetCardStr(), "TRES-OUROS");
}

TEST(CardStrengthTest, ManilhasOfEachVariant) {
  // Strengths 20 to 23 are the manilhas, rising by suit: OUROS, ESPADAS, COPAS, PAUS. In the two
  // Paulista variants they are the rank after the vira, so TRES wraps to QUATRO in the full deck
  // and to DAMA in the short one. Mineiro has four fixed manilhas whatever is turned. The
  // modalidades 0 and 4, outside the variants, give 0.
  struct Row {
    int modalidade;
    const char* vira;
    const char* card;
    int strength;
  };
  const Row rows[] = {
      {PAULISTA_SUJO, "SETE-PAUS", "DAMA-OUROS", 20},
      {PAULISTA_SUJO, "SETE-PAUS", "DAMA-PAUS", 23},
      {PAULISTA_SUJO, "SETE-PAUS", "VALETE-PAUS", 9},
      {PAULISTA_SUJO, "TRES-OUROS", "QUATRO-ESPADAS", 21},
      {PAULISTA_SUJO, "TRES-OUROS", "DAMA-ESPADAS", 8},
      {PAULISTA_SUJO, "DOIS-COPAS", "TRES-COPAS", 22},
      {PAULISTA_SUJO, "DOIS-COPAS", "DOIS-PAUS", 12},
      {PAULISTA_SUJO, "QUATRO-COPAS", "CINCO-PAUS", 23},
      {PAULISTA_SUJO, "REIS-COPAS", "AS-ESPADAS", 21},
      {PAULISTA_LIMPO, "TRES-OUROS", "DAMA-COPAS", 22},
      {PAULISTA_LIMPO, "TRES-OUROS", "QUATRO-COPAS", 1},
      {PAULISTA_LIMPO, "DAMA-OUROS", "VALETE-OUROS", 20},
      {PAULISTA_LIMPO, "AS-OUROS", "DOIS-PAUS", 23},
      {MINEIRO, "SETE-OUROS", "QUATRO-PAUS", 23},
      {MINEIRO, "TRES-OUROS", "SETE-COPAS", 22},
      {MINEIRO, "TRES-OUROS", "AS-ESPADAS", 21},
      {MINEIRO, "TRES-OUROS", "SETE-OUROS", 20},
      {MINEIRO, "SEIS-OUROS", "SETE-ESPADAS", 4},
      {MINEIRO, "TRES-OUROS", "QUATRO-OUROS", 1},
      {MINEIRO, "TRES-OUROS", "AS-COPAS", 11},
      {MINEIRO, "TRES-OUROS", "TRES-ESPADAS", 13},
      {0, "TRES-OUROS", "TRES-ESPADAS", 0},
      {4, "TRES-OUROS", "QUATRO-PAUS", 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(CardStrength(C(row.card), C(row.vira), row.modalidade), row.strength)
        << row.modalidade << " vira " << row.vira << " card " << row.card;
  }
}

}  // namespace
}  // namespace truco
