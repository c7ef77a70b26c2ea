#pragma once
// The draws of an online table. Every client must draw the same numbers, so
// they come from what the master shares: for each decision of the match
// the master sends one number 0..99; a bot's number for its turn is that
// number itself, and any further draw of that decision (a cover inside
// TrucoState::Apply) is a fixed function of it and of the decision's place
// in the match. Written by hand (splitmix64) because two machines must agree
// on every bit. Also a client's own seeded stream (its shuffles as master,
// the automatic player's choices) when built from a seed alone.

#include <cstdint>

#include "game/match/rules/RandomSource.h"

namespace truco {

class SharedRandom final : public RandomSource {
 public:
  explicit SharedRandom(std::uint64_t seed) : state_(seed) {}
  // The source of decision `step` whose shared number is `number` (0..99).
  static SharedRandom ForStep(int number, int step);

  int Range(int min, int maxExclusive) override;
  std::uint64_t Next();

 private:
  std::uint64_t state_;
  int first_ = -1;  // the shared number, served once to the first 0..99 draw
};

}  // namespace truco
