#include "game/backend/BackendMatchRewards.h"

#include "game/backend/BackendCurrency.h"
#include "game/backend/BackendLeaderboard.h"
#include "game/backend/BackendPrefs.h"
#include "game/economy/MatchRewards.h"

namespace truco {

void BackendMatchRewards::Install() {
  MatchRewards::addCurrency = [](int amount) { BackendCurrency::AddCurrencyCredits(amount); };
  MatchRewards::uploadScore = [](int score) { BackendLeaderboard::UploadLeaderboardScore(score); };
  MatchRewards::uploadExperience = [](int experience) { BackendPrefs::UploadPrefs("descPoints", experience); };
}

void BackendMatchRewards::Uninstall() {
  MatchRewards::addCurrency = nullptr;
  MatchRewards::uploadScore = nullptr;
  MatchRewards::uploadExperience = nullptr;
}

}  // namespace truco
