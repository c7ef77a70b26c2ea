/*
 * Produces a repeatable stream of integers from a seed, with one preset value that can replace the
 * first percentage draw.
 */
#include "game/online/SharedRandom.h"

namespace truco {

SharedRandom SharedRandom::ForStep(int number, int step) {
  // Step fills the high 32 bits and number the low 32, so two different pairs never share a seed.
  SharedRandom r((std::uint64_t(std::uint32_t(step)) << 32) ^ std::uint64_t(std::uint32_t(number)) ^
                 0x5eed0f7a61e5ULL);
  r.first_ = number;
  return r;
}

std::uint64_t SharedRandom::Next() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

int SharedRandom::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const std::uint64_t span = std::uint64_t(maxExclusive - min);
  // Other spans leave first_ waiting: Range(0, 40) draws from the stream, and a later Range(0,
  // 100) still returns the shared number.
  if (first_ >= 0 && span == 100) {
    const int n = first_;
    first_ = -1;
    return min + n;
  }
  // Rejection keeps the draw uniform (the modulo alone would not be).
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t x = Next();
  while (x >= limit) x = Next();
  return min + int(x % span);
}

}  // namespace truco
