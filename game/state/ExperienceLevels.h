#pragma once
// The progression rule: experience only grows (5 a won match); level L spans
// 7L points starting at 7L - 7, so a player rises from L once the experience
// reaches 14L - 7. The bar of a level does not start empty from level 3 on,
// because the base grows by 7 a level while the threshold grows by 14.
// Badges stop at level 150; the stored level does not.

namespace truco {

struct LevelBar {
  int shown = 0;  // experience into the level
  int span = 0;   // the level's span
};

class ExperienceLevels {
 public:
  static constexpr int kMaxBadgeLevel = 150;

  static int Base(int level) { return 7 * level - 7; }
  static int Span(int level) { return 7 * level; }
  // The level reached from `level` with `experience` (never lower than `level`).
  static int LevelFor(int level, int experience);
  static LevelBar Bar(int level, int experience);
  static int BadgeLevel(int level);
};

}  // namespace truco
