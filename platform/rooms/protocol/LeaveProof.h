#pragma once
// The room service's word to the game backend that an account left a match
// for good (left by request, or cut off and not back in time): the backend
// then counts the match as lost for it. Signed with the secret the two
// services share, under a key of its own, so that neither a room ticket nor
// a seat proof passes for it; a client never holds one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rooms {

struct LeaveClaim {
  std::string room;
  std::string match;   // the room's matchId
  std::string player;  // the account id
  std::int64_t expiresAt = 0;  // Unix seconds
};

class LeaveProof {
 public:
  static std::string Issue(const LeaveClaim& claim, std::string_view secret);
  // The claim when the signature holds and it has not expired at nowSeconds;
  // never with an empty secret.
  static std::optional<LeaveClaim> Check(std::string_view proof, std::string_view secret, std::int64_t nowSeconds);
};

}  // namespace rooms
