#include "game/backend/BackendMatchRewards.h"

#include "game/backend/AnalyticsManager.h"
#include "game/backend/BackendLeaderboard.h"
#include "game/backend/BackendPrefs.h"
#include "game/economy/RewardClaims.h"

namespace truco {

MatchRewards::Seams BackendMatchRewards::Seams() {
  MatchRewards::Seams seams;
  // The server pays a win within what such a win can pay, not a raw addition.
  seams.addCurrency = [](int amount) { RewardClaims::ReportMatchWin(amount); };
  seams.uploadScore = [](int score) { BackendLeaderboard::UploadLeaderboardScore(score); };
  seams.uploadExperience = [](int experience) { BackendPrefs::UploadPrefs("descPoints", experience); };
  seams.paid = [](const MatchRewards::Balances& before, int goldBonus, int descBonus) {
    AnalyticsManager::CheckOnReachCoins(before.coinsBefore, goldBonus);
    AnalyticsManager::CheckOnReachExperience(before.experienceBefore, before.experienceBefore + descBonus);
  };
  return seams;
}

}  // namespace truco
