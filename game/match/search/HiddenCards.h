#pragma once
// What a seat has not seen, and a redeal of it. A seat sees its own cards,
// the turned card and every card played face up; a covered card shows
// nothing, so it stays among the unseen. The unseen list is built in deck
// order from what the seat saw alone, so the real hidden cards cannot shape
// a redeal: two tables the seat cannot tell apart give the same redeal for
// the same random draws.
//
// Cards are small integer codes (the caller's choice, one per card).

#include <span>
#include <vector>

#include "platform/engine/core/Random.h"

namespace truco {

class HiddenCards {
 public:
  // The cards of `deck` (in its order) not in `seen`.
  static std::vector<int> Unseen(std::span<const int> deck, std::span<const int> seen);

  // Deals counts[i] cards to hand i from `unseen`, uniformly at random; the
  // rest stays undealt. The counts must not exceed the unseen cards.
  static std::vector<std::vector<int>> Deal(std::vector<int> unseen, std::span<const int> counts,
                                            engine::Random& rng);
};

}  // namespace truco
