/*
 * Tells whether both boards are ready to show; an empty board counts as not ready, whatever the
 * other holds.
 */
#include "game/backend/RankingCache.h"

namespace truco {

bool RankingCache::AllAvatarsCached() const {
  if (currentEntries.empty() || lastEntries.empty()) return false;
  for (const auto& e : currentEntries) {
    if (!e->IsAvatarCached()) return false;
  }
  for (const auto& e : lastEntries) {
    if (!e->IsAvatarCached()) return false;
  }
  return true;
}

}  // namespace truco
