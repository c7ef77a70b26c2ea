/*
 * Builds the deck for a game mode, orders it and deals from its front. GenerateShuffle only makes
 * a list of indexes; SetDeckOrdering applies such a list to the cards, which lets the order be
 * made in one place and applied in another. Both count on a freshly mounted deck, since dealing
 * removes cards and RemountDeck brings them back.
 */
#include "game/match/Deck.h"

#include <array>
#include <numeric>
#include <string>

#include "platform/engine/core/Debug.h"

namespace truco {

namespace {

// Forced ranks from the top, for ApplyForceDeck.
constexpr std::array<ValorDaCartaEnum, 1> kForcedRanks = {SETE};

// PAULISTA_LIMPO keeps the ranks from DAMA up; the other modes leave out those from OITO to DEZ.
bool RankInDeck(int number, int modalidade) {
  if (modalidade == PAULISTA_LIMPO) return number >= DAMA;
  return number < OITO || number > DEZ;
}

}  // namespace

// Suit by suit, ranks rising within each, always in the same order: an ordering gives the same
// deck only from the same start. An invalid mode gives an empty list.
std::vector<Card> Deck::BuildNaturalOrder(int modalidade) {
  std::vector<Card> cards;
  if (!IsValidMode(modalidade)) return cards;
  cards.reserve(40);
  for (int suit = OUROS; suit <= PAUS; ++suit) {
    for (int number = QUATRO; number <= TRES; ++number) {
      if (!RankInDeck(number, modalidade)) continue;
      Card card;
      card.Number = ValorDaCartaEnum(number);
      card.Suit = NaipeEnum(suit);
      card.value = number;
      cards.push_back(card);
    }
  }
  return cards;
}

Deck::Deck(int modalidade) {
  RemountDeck(modalidade);
  std::string name(DeckTypeName(gameMode));
  if (name.empty()) name = std::to_string(gameMode);
  engine::Debug::Log("DeckOfCards initialized count=" + std::to_string(DeckOfCards.size()) + " GAmeMode=" + name);
}

void Deck::RemountDeck() { DeckOfCards = BuildNaturalOrder(gameMode); }

void Deck::RemountDeck(int modalidade) {
  // An unknown mode falls back to 0.
  gameMode = IsValidMode(modalidade) ? modalidade : 0;
  RemountDeck();
}

std::vector<int> Deck::GenerateShuffle(engine::Random& rng) const {
  std::vector<int> ordering(DeckOfCards.size());
  if (ordering.empty()) {
    engine::Debug::Log("GenerateShuffle DeckOfCards count==0");
    engine::Debug::LogError("orderToUse is invalid failed GenerateShuffle");
    return ordering;
  }
  std::iota(ordering.begin(), ordering.end(), 0);
  ShuffleList(ordering, rng);
  return ordering;
}

bool Deck::SetDeckOrdering(std::span<const int> deckOrdering) {
  const int n = int(DeckOfCards.size());
  engine::Debug::Log("Shuffle deck of DeckOfCards=" + std::to_string(n) +
                     " deckordering=" + std::to_string(deckOrdering.size()));
  bool complete = int(deckOrdering.size()) >= n;
  if (!complete) {
    engine::Debug::LogWarning("deck ordering too short: " + std::to_string(deckOrdering.size()) + " < " +
                              std::to_string(n));
  }
  // Entries beyond the deck's size are ignored: for 40 cards, a list of 42 uses its first 40.
  const int steps = std::min(n, int(deckOrdering.size()));
  for (int i = 0; i < steps; ++i) {
    const int j = deckOrdering[i];
    // A negative entry would index outside the deck just like a large one.
    if (j < 0 || j >= n) {
      engine::Debug::Log("wrong index newIndex=" + std::to_string(j));
      complete = false;
      continue;
    }
    // Each step works on the deck as the earlier steps left it, so the entries are moves to make
    // in order, not the final place of each card. Bad entries are skipped and the rest still
    // applied: false means the deck may be partly reordered, not untouched.
    Replace(DeckOfCards, i, j);
  }
  return complete;
}

// Takes the front card, so index 0 is dealt first. The deck must not be empty.
Card Deck::GoFish() {
  TRUCO_CHECK(!DeckOfCards.empty());
  Card card = DeckOfCards.front();
  DeckOfCards.erase(DeckOfCards.begin());
  return card;
}

std::vector<Card> Deck::GoFish(int numberOfCards) {
  TRUCO_CHECK(numberOfCards >= 0 && numberOfCards <= int(DeckOfCards.size()));
  std::vector<Card> cards(DeckOfCards.begin(), DeckOfCards.begin() + numberOfCards);
  DeckOfCards.erase(DeckOfCards.begin(), DeckOfCards.begin() + numberOfCards);
  return cards;
}

// Uses the first card of that rank, whatever its suit; the rank must still be in the deck.
void Deck::ForceCardDeck(ValorDaCartaEnum valor, int index) {
  for (int i = 0; i < int(DeckOfCards.size()); ++i) {
    if (DeckOfCards[i].Number == valor) {
      Replace(DeckOfCards, i, index);
      return;
    }
  }
  TRUCO_CHECK(!"forced rank is not in the deck");
}

// Run it after the ordering is applied and before dealing, or the forced cards would be moved away
// or come too late.
void Deck::ApplyForceDeck() {
  for (int i = 0; i < int(kForcedRanks.size()); ++i) ForceCardDeck(kForcedRanks[i], i);
}

}  // namespace truco
