#pragma once
// The draws a rule makes (a cover, a bot's number, a shuffle) come from a
// source the caller passes in, never from a global: a replay, every client
// of an online table and the search all draw the same numbers from the same
// seed. The engine's seeded generator is one such source (EngineRandomSource).

namespace truco {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Uniform in [min, maxExclusive); min when the range is empty.
  virtual int Range(int min, int maxExclusive) = 0;
};

}  // namespace truco
