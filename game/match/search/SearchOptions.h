#pragma once
// How long a search thinks and how it treats the other seats. A budget of
// iterations makes a decision a pure function of the position and the seed;
// a budget of time reads the clock it is given (a virtual clock in tests), so
// on a real clock the number of iterations follows the machine's speed.

#include <cstdint>

namespace engine {
class Clock;
}

namespace truco {

struct SearchOptions {
  // Iterations (one sampled world, one descent, one playout each). When 0,
  // `budgetMs` on `clock` bounds the search instead.
  int iterations = 0;
  double budgetMs = 0;
  const engine::Clock* clock = nullptr;

  std::uint64_t seed = 1;

  // UCB exploration constant, in reward units (rewards lie in [0, 1]).
  double exploration = 0.7;

  // The other seats act by the game's playout policy, each from its own cards
  // in the sampled world: the search answers how to play against them. When
  // false every seat chooses in the tree (availability-counted UCB).
  bool othersByPolicy = true;

  // Node arena bound; past it the tree stops growing and iterations go on.
  int maxNodes = 1 << 18;
};

// What a search did, for logs, tests and benchmarks.
struct SearchStats {
  int iterations = 0;
  int nodes = 0;
  std::uint64_t playoutSteps = 0;  // actions applied in sampled worlds
};

}  // namespace truco
