#pragma once
// The rules' random source over the engine's seeded generator: the same
// seed gives the same draws to the pure state and to the controller.

#include "game/match/rules/RandomSource.h"
#include "platform/engine/core/Random.h"

namespace truco {

class EngineRandomSource final : public RandomSource {
 public:
  explicit EngineRandomSource(engine::Random& random) : random_(random) {}
  int Range(int min, int maxExclusive) override { return random_.Range(min, maxExclusive); }

 private:
  engine::Random& random_;
};

}  // namespace truco
