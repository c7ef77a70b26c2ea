#pragma once
// The deck of one variant. A deal starts from the natural order (suit-major:
// every rank of OUROS, then ESPADAS ...) and applies a deck ordering, the
// integer array that travels between clients. The ordering is applied as a
// sequence of swaps, not as a permutation lookup: every client that applies
// the same ordering to the natural order gets the same cards in the same
// places, and that is all the network relies on.
//
// The generator is passed in (the controller's seeded source) instead of a
// process-wide clock-seeded one, so offline runs replay from their seed.
// Main thread only.

#include <span>
#include <utility>
#include <vector>

#include "game/match/rules/Card.h"
#include "platform/engine/core/Check.h"
#include "platform/engine/core/Random.h"

namespace truco {

class Deck {
 public:
  // Builds the natural-order deck of `modalidade` (1..3); any other value
  // leaves gameMode 0 and the deck empty.
  explicit Deck(int modalidade = PAULISTA_SUJO);

  std::vector<Card> DeckOfCards;  // front = top of the deck
  int gameMode = 0;

  // All cards back, natural order, same variant.
  void RemountDeck();
  // All cards back in natural order for another variant.
  void RemountDeck(int modalidade);

  // A new random ordering for the current deck size; the deck is unchanged.
  std::vector<int> GenerateShuffle(engine::Random& rng) const;
  // Applies an ordering as swaps i <-> ordering[i]. Entries that are not an
  // index of the deck are skipped and logged; an ordering shorter than the
  // deck is applied as far as it goes. Returns false when anything was
  // skipped, so callers fed from the network can tell.
  bool SetDeckOrdering(std::span<const int> deckOrdering);

  // Removes and returns the top card; the deck must not be empty.
  Card GoFish();
  // The next `numberOfCards` cards from the top, in order.
  std::vector<Card> GoFish(int numberOfCards);

  // Debugging aids, never used by the match: moves the first card of rank
  // `valor` to `index` by swapping; ApplyForceDeck makes the turned card a SETE.
  void ForceCardDeck(ValorDaCartaEnum valor, int index);
  void ApplyForceDeck();

  // Fisher-Yates from the end: for k = n..2, j in [0, k), swap j and k-1.
  template <class T>
  static void ShuffleList(std::vector<T>& list, engine::Random& rng) {
    for (int k = int(list.size()); k >= 2; --k) {
      Replace(list, rng.Range(0, k), k - 1);
    }
  }

  template <class T>
  static void Replace(std::vector<T>& list, int oldIndex, int newIndex) {
    TRUCO_CHECK(oldIndex >= 0 && oldIndex < int(list.size()));
    TRUCO_CHECK(newIndex >= 0 && newIndex < int(list.size()));
    std::swap(list[oldIndex], list[newIndex]);
  }

  // Natural-order cards of a variant; empty for an unknown one.
  static std::vector<Card> BuildNaturalOrder(int modalidade);

 private:
  static bool IsValidMode(int modalidade) { return modalidade >= PAULISTA_SUJO && modalidade <= MINEIRO; }
};

}  // namespace truco
