#pragma once
// Seedable random source with its own bounded draws, so two machines seeded
// alike draw the same numbers (the standard distributions are not portable).

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }

  void Seed(std::uint64_t seed);
  // A seed from the system's entropy, for a run that should differ from the
  // last (the windowed game); tests and headless runs pass fixed seeds.
  static std::uint64_t EntropySeed();
  std::uint64_t NextU64();
  std::uint32_t NextU32() { return std::uint32_t(NextU64() >> 32); }

  // Uniform in [min, maxExclusive); returns min when the range is empty.
  int Range(int min, int maxExclusive);
  // Uniform in [min, max] (both ends reachable, as game code expects).
  float Range(float min, float max);
  // Uniform in [0, 1].
  float Value();
  // Uniform in [0, bound) without modulo bias; 0 when bound is 0.
  std::uint32_t Below(std::uint32_t bound);

 private:
  std::uint64_t s_[4];
};

}  // namespace engine
