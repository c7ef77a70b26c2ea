/*
 * Remembers for a limited time which player a token hash belongs to, with one mutex around each
 * operation. Expired entries go when Find meets them or when Put empties a full map.
 */
#include "platform/cloud/server/SessionCache.h"

#include <algorithm>

namespace cloud {

SessionCache::SessionCache(std::int64_t holdMs, std::size_t capacity) : holdMs_(holdMs), capacity_(capacity) {}

std::optional<std::string> SessionCache::Find(const std::string& tokenHash, std::int64_t now) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(tokenHash);
  if (it == entries_.end()) return std::nullopt;
  if (it->second.until <= now) {
    entries_.erase(it);
    return std::nullopt;
  }
  return it->second.playerId;
}

void SessionCache::Put(const std::string& tokenHash, const std::string& playerId, std::int64_t expiresAt,
                       std::int64_t now) {
  std::lock_guard lock(mutex_);
  if (entries_.size() >= capacity_) entries_.clear();
  // The entry lasts until the earlier limit: expiresAt 5000, now 1000 and holdMs_ 3000 give 4000.
  entries_[tokenHash] = {playerId, std::min(expiresAt, now + holdMs_)};
}

// The entry under keepTokenHash stays even when it belongs to playerId.
void SessionCache::ForgetAccount(const std::string& playerId, const std::string& keepTokenHash) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const auto& e) { return e.second.playerId == playerId && e.first != keepTokenHash; });
}

}  // namespace cloud
