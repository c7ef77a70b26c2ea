#pragma once
// The numbers another copy of the rules drew for one action, handed out again
// in the same order: a second state applying the same action with them draws
// exactly what the first did. Asked for more than it holds, or for a number
// outside the range asked, it answers the range's minimum and says so.

#include <cstddef>
#include <vector>

#include "game/match/rules/RandomSource.h"

namespace truco {

class ReplayedDraws final : public RandomSource {
 public:
  explicit ReplayedDraws(const std::vector<int>& draws) : draws_(draws) {}

  int Range(int min, int maxExclusive) override;
  // Every number was asked for, each within its range.
  bool Matched() const { return !mismatch_ && next_ == draws_.size(); }

 private:
  const std::vector<int>& draws_;
  std::size_t next_ = 0;
  bool mismatch_ = false;
};

}  // namespace truco
