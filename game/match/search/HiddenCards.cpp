/*
 * Lists the deck cards a seat has not seen and deals random hands from such a list, which Deal
 * takes by value and reorders as its own pool.
 */
#include "game/match/search/HiddenCards.h"

#include <algorithm>

#include "platform/engine/core/Check.h"

namespace truco {

std::vector<int> HiddenCards::Unseen(std::span<const int> deck, std::span<const int> seen) {
  std::vector<int> unseen;
  unseen.reserve(deck.size());
  for (int card : deck) {
    if (std::find(seen.begin(), seen.end(), card) == seen.end()) unseen.push_back(card);
  }
  return unseen;
}

std::vector<std::vector<int>> HiddenCards::Deal(std::vector<int> unseen, std::span<const int> counts,
                                                engine::Random& rng) {
  std::vector<std::vector<int>> hands(counts.size());
  int left = int(unseen.size());
  for (size_t i = 0; i < counts.size(); ++i) {
    for (int k = 0; k < counts[i]; ++k) {
      TRUCO_CHECK_LT(0, left);
      // A partial Fisher-Yates: draw from the cards not yet dealt.
      const int j = int(rng.Below(std::uint32_t(left)));
      // With left = 5 and j = 1, the card in slot 1 moves to slot 4 and is dealt; left is then 4,
      // so it cannot come up again.
      std::swap(unseen[j], unseen[left - 1]);
      hands[i].push_back(unseen[--left]);
    }
  }
  return hands;
}

}  // namespace truco
