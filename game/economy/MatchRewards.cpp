/*
 * Pays match rewards into the local store and passes them on through optional seams. Pay reads
 * each balance before changing it, and calls paid last, when store and uploads are done.
 */
#include "game/economy/MatchRewards.h"

#include "game/state/Prefs.h"
#include "platform/engine/store/KeyValueStore.h"

namespace truco {

MatchRewards::Balances MatchRewards::Pay(int goldBonus, int descBonus) const {
  Balances before;
  before.coinsBefore = Prefs::GetCreditos();
  if (seams_.addCurrency) seams_.addCurrency(goldBonus);
  // Built on the balance read above: 100 coins and a bonus of 10 store 110, while addCurrency gets
  // 10 and the caller gets 100 back.
  Prefs::SetCreditos(before.coinsBefore + goldBonus);

  before.experienceBefore = Prefs::GetExperience();
  Prefs::SetExperience(before.experienceBefore + descBonus);
  Prefs::AddScore(descBonus);
  // Uploads send the new totals, so they must follow the additions.
  if (seams_.uploadScore) seams_.uploadScore(Prefs::GetScore());
  if (seams_.uploadExperience) seams_.uploadExperience(Prefs::GetExperience());
  // Rewards are worth a save of their own: a crash after the end panel keeps them.
  engine::KeyValueStore::Default().SaveSoon();
  if (seams_.showGainCoins) seams_.showGainCoins(goldBonus);
  if (seams_.paid) seams_.paid(before, goldBonus, descBonus);
  return before;
}

void MatchRewards::CountFinishedMatch() {
  auto& store = engine::KeyValueStore::Default();
  store.SetInt(kGamesFinishedKey, store.GetInt(kGamesFinishedKey, 0) + 1);
}

int MatchRewards::FinishedMatches() { return engine::KeyValueStore::Default().GetInt(kGamesFinishedKey, 0); }

}  // namespace truco
