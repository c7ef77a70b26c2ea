#pragma once
// The one entry point of the game's events: each goes to the analytics
// service and, while signed in, to the account as a player event. Also the
// level and coin milestones, offered to whoever pays levels and coins.
// Main thread only.

#include <array>
#include <string>
#include <vector>

#include "game/backend/AnalyticsServiceManager.h"

namespace truco {

class AnalyticsManager {
 public:
  static constexpr const char* Tag = "AnalyticsManager";
  static constexpr std::array<int, 9> LevelsCheck{3, 5, 8, 10, 15, 20, 40, 60, 80};
  static constexpr std::array<int, 14> CoinsCheck{3000,  5000,   8000,   10000,  15000,  20000,  30000,
                                                   40000, 80000, 100000, 200000, 400000, 800000, 1000000};

  using Args = AnalyticsServiceManager::Args;

  static void Raise(const std::string& eventName, const Args& parameters = {});
  // Parameters as a flat list: name, value, name, value...
  static void Raise(const std::string& eventName, const std::vector<analytics::ParameterValue>& pairs);
  static void CheckOnReachLevel(int level);
  // creditos: the balance before the gain.
  static void CheckOnReachCoins(int creditos, int ganho);
  // The level milestones passed on the way from one experience total to a
  // larger one (each level reached counts, however many came at once).
  static void CheckOnReachExperience(int experienceBefore, int experienceAfter);
  // The level an experience total reaches from level 1.
  static int LevelOfExperience(int experience);
};

}  // namespace truco
