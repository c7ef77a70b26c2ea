#include "game/state/ExperienceLevels.h"

#include <algorithm>

namespace truco {

int ExperienceLevels::LevelFor(int level, int experience) {
  int reached = std::max(level, 0);
  // Bounded: a damaged store with a huge experience must not spin for ever.
  for (int k = 0; k < 100000 && experience - Base(reached) >= Span(reached) && Span(reached) > 0; ++k) ++reached;
  return reached;
}

LevelBar ExperienceLevels::Bar(int level, int experience) {
  return LevelBar{experience - Base(level), Span(level)};
}

int ExperienceLevels::BadgeLevel(int level) { return std::clamp(level, 0, kMaxBadgeLevel); }

}  // namespace truco
