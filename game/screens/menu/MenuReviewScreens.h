#pragma once
// The menu's panels as screens of their own, opened at once, for screenshots
// and frame timings ("truco --screenshot F --screen Settings"): "Profile",
// "Settings", "Leaderboard" (a sample board of invented players), "Contact",
// "LevelUp" (the panel of a rise from level 1 to 4) and "WeeklyPrize". They
// are registered after the game's screens, so the game's places stay.

#include <vector>
#include <string>

namespace engine {
class SceneManager;
}

namespace truco {

class MenuReviewScreens {
 public:
  static std::vector<std::string> Names();
  static void Register(engine::SceneManager& scenes);
  // The sample board the "Leaderboard" screen shows.
  static void FillSampleBoard();
};

}  // namespace truco
