#pragma once
// The two partners of an opened pack, drawn on the server: a roll from the
// pack's rollFrom to 100 picks the rarity (0 up to 80, 1 up to 94, 2 up to
// 99, 3 at 100), then ids of the pack's range are drawn until one has it.
// The bounded draws are our own (rejection sampling), so a seeded source
// gives the same partners on every standard library. Not thread-safe: the
// caller serialises the calls.

#include <cstdint>
#include <functional>

#include "platform/cloud/server/SeedData.h"

namespace cloud {

class PackDraw {
 public:
  PackDraw(const SeedData& seed, std::function<std::uint64_t()> random);

  int Partner(const PackKind& pack);
  static int RarityOfRoll(int roll) { return roll <= 80 ? 0 : roll <= 94 ? 1 : roll <= 99 ? 2 : 3; }

 private:
  std::uint64_t Below(std::uint64_t bound);

  const SeedData* seed_;
  std::function<std::uint64_t()> random_;
};

}  // namespace cloud
