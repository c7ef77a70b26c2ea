/*
 * Starts an entry's two avatar fetches and marks each finished however it ends, so IsAvatarCached
 * turns true even without a picture.
 */
#include "game/backend/RankEntry.h"

#include "game/backend/BackendPrefs.h"

namespace truco {

void RankEntry::PreCacheAvatar() {
  // The answers hold a weak pointer, so one arriving after the entry is gone does nothing.
  std::weak_ptr<RankEntry> self = weak_from_this();
  if (AvatarUrl.empty() || !imageFetcher) {
    AvatarCachedUrl = true;
  } else {
    imageFetcher(AvatarUrl, [self](bool) {
      if (auto entry = self.lock()) entry->AvatarCachedUrl = true;
    });
  }
  if (BackendId.empty()) {
    AvatarCachedCustom = true;
    return;
  }
  auto custom = [self] {
    if (auto entry = self.lock()) entry->AvatarCachedCustom = true;
  };
  BackendPrefs::RetrieveCustomAvatarRemote(BackendId, [custom](int) { custom(); }, custom);
}

}  // namespace truco
