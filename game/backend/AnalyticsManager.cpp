/*
 * Sends each event twice, to the analytics service and to the backend, and decides which level and
 * coin milestones a gain has passed. The milestone checks all end in Raise, and the experience
 * check goes through the level check.
 */
#include "game/backend/AnalyticsManager.h"

#include <algorithm>

#include "game/backend/BackendManager.h"
#include "game/state/ExperienceLevels.h"
#include "game/util/Logg.h"

namespace truco {
namespace {
std::string Text(const analytics::ParameterValue& value) { return AnalyticsServiceManager::Text(value); }
}  // namespace

// The analytics call catches its own standard exceptions, so the backend's copy still goes out
// after one. The backend gets every value as text.
void AnalyticsManager::Raise(const std::string& eventName, const Args& parameters) {
  AnalyticsServiceManager::Raise(eventName, parameters);
  std::map<std::string, std::string> body;
  for (const auto& [name, value] : parameters) body[name] = Text(value);
  BackendManager::Raise(eventName, body);
}

void AnalyticsManager::Raise(const std::string& eventName, const std::vector<analytics::ParameterValue>& pairs) {
  std::string line = "Raise=" + eventName;
  Args parameters;
  for (size_t i = 0; i < pairs.size(); ++i) {
    line += " " + Text(pairs[i]);
    // Odd positions hold values, each stored under the name before it. A last name without a value
    // reaches only the log line, and a repeated name keeps its last value.
    if (i % 2 == 1) parameters[Text(pairs[i - 1])] = pairs[i];
  }
  Logg::LogInfo(Tag, line);
  Raise(eventName, parameters);
}

void AnalyticsManager::CheckOnReachLevel(int level) {
  for (int milestone : LevelsCheck)
    if (level == milestone) Raise("reach_level_" + std::to_string(level));
}

void AnalyticsManager::CheckOnReachCoins(int creditos, int ganho) {
  // Widened before adding, so a balance near the int limit cannot overflow.
  const long long after = static_cast<long long>(creditos) + ganho;
  for (int milestone : CoinsCheck) {
    // One gain may pass several milestones: 2900 plus 2200 gives 5100, which raises both 3000 and
    // 5000.
    if (creditos < milestone && milestone < after) {
      Raise("reach_coins_" + std::to_string(milestone));
      Raise("reach_coins", Args{{"amount", std::int64_t{milestone}}});
    }
  }
}

int AnalyticsManager::LevelOfExperience(int experience) {
  return ExperienceLevels::LevelFor(1, std::max(0, experience));
}

void AnalyticsManager::CheckOnReachExperience(int experienceBefore, int experienceAfter) {
  const int to = LevelOfExperience(experienceAfter);
  // Starts one above the old level so that level is not raised again. Going from 4 to 9 checks 5
  // to 9 and raises 5 and 8.
  for (int level = LevelOfExperience(experienceBefore) + 1; level <= to; ++level) CheckOnReachLevel(level);
}

}  // namespace truco
