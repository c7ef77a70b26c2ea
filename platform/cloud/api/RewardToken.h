#pragma once
// The proof that a player watched a rewarded advert to its end: the ads
// service signs it with a secret it shares with the backend, the backend
// checks it and pays it once (by its id). It names the player, so it cannot
// be handed to another account, and it expires soon after it is issued.
// The signed form is net::SignedToken's over a small JSON payload.

#include <cstdint>
#include <optional>
#include <string>

namespace cloud {

struct RewardTokenClaims {
  std::string tokenId;   // unique per watched advert
  std::string playerId;
  std::int64_t expiresAtMs = 0;
};

class RewardToken {
 public:
  static std::string Issue(const RewardTokenClaims& claims, const std::string& secret);
  // The claims when the signature holds and the token has not expired;
  // empty (with *why) otherwise. An empty secret accepts nothing.
  static std::optional<RewardTokenClaims> Verify(const std::string& token, const std::string& secret,
                                                 std::int64_t nowMs, std::string* why = nullptr);
};

}  // namespace cloud
