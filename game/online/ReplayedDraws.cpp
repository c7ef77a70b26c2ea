/*
 * Hands out recorded draws in order; after a mismatch it still returns a number, so the rules can
 * finish.
 */
#include "game/online/ReplayedDraws.h"

namespace truco {

int ReplayedDraws::Range(int min, int maxExclusive) {
  if (next_ >= draws_.size()) {
    mismatch_ = true;
    return min;
  }
  const int v = draws_[next_++];
  if (maxExclusive > min && (v < min || v >= maxExclusive)) {
    mismatch_ = true;
    return min;
  }
  // An empty range such as Range(3, 3) uses up one draw and answers 3.
  return maxExclusive > min ? v : min;
}

}  // namespace truco
