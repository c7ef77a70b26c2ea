#pragma once
// Live sessions seen lately, so a request does not read the session table
// each time. An entry is kept until the session expires or for holdMs after
// it was read, whichever comes first. A session ended early (the account
// moved to another device) is dropped here by its account, so a kept entry is
// never stale on this server. Bounded: when full it starts over. Thread-safe.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace cloud {

class SessionCache {
 public:
  explicit SessionCache(std::int64_t holdMs = 60000, std::size_t capacity = 200000);

  std::optional<std::string> Find(const std::string& tokenHash, std::int64_t now);
  void Put(const std::string& tokenHash, const std::string& playerId, std::int64_t expiresAt, std::int64_t now);
  // Drops every entry of the account but keepTokenHash's.
  void ForgetAccount(const std::string& playerId, const std::string& keepTokenHash);

 private:
  struct Entry {
    std::string playerId;
    std::int64_t until = 0;
  };
  std::int64_t holdMs_;
  std::size_t capacity_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace cloud
