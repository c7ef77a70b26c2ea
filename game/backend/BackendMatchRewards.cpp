#include "game/backend/BackendMatchRewards.h"

#include "game/backend/BackendCurrency.h"
#include "game/backend/BackendLeaderboard.h"
#include "game/backend/BackendPrefs.h"

namespace truco {

MatchRewards::Seams BackendMatchRewards::Seams() {
  MatchRewards::Seams seams;
  seams.addCurrency = [](int amount) { BackendCurrency::AddCurrencyCredits(amount); };
  seams.uploadScore = [](int score) { BackendLeaderboard::UploadLeaderboardScore(score); };
  seams.uploadExperience = [](int experience) { BackendPrefs::UploadPrefs("descPoints", experience); };
  return seams;
}

}  // namespace truco
