/*
 * Expands a 64-bit seed into four state words with SplitMix, then steps them with xoshiro256**.
 * Draws of both kinds come from NextU64 and advance that one shared state, so the order of calls
 * decides the results as much as the seed does.
 */
#include "platform/engine/core/Random.h"

#include <random>

namespace engine {
namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

std::uint64_t Random::EntropySeed() {
  std::random_device device;
  return (std::uint64_t(device()) << 32) ^ std::uint64_t(device());
}

void Random::Seed(std::uint64_t seed) {
  // SplitMix advances the local copy of seed, so the four words differ even for seed 0. A state of
  // four zeros would yield zeros forever.
  for (auto& s : s_) s = SplitMix(seed);
}

// xoshiro256**
std::uint64_t Random::NextU64() {
  std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

std::uint32_t Random::Below(std::uint32_t bound) {
  // Draws nothing, so the sequence stays where it was.
  if (bound == 0) return 0;
  // Lemire's multiply-shift with rejection: exact and portable.
  std::uint64_t m = std::uint64_t(NextU32()) * bound;
  std::uint32_t low = std::uint32_t(m);
  if (low < bound) {
    // Unsigned negation gives 2^32 - bound, so this is 2^32 mod bound: for bound 6 it is 4, and
    // low words 0 to 3 are redrawn.
    std::uint32_t threshold = std::uint32_t(-bound) % bound;
    while (low < threshold) {
      m = std::uint64_t(NextU32()) * bound;
      low = std::uint32_t(m);
    }
  }
  return std::uint32_t(m >> 32);
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  return min + int(Below(std::uint32_t(std::int64_t(maxExclusive) - min)));
}

// Keeps 24 bits, which a float holds exactly; the largest, 16777215, divides to 1.
float Random::Value() { return float(NextU32() >> 8) / float((1u << 24) - 1); }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

}  // namespace engine
