#pragma once
// A room service's word that an account is a member of a room, for the game
// backend on another process or node: the room service hands it to the
// member when it enters (the "joined" answer), the client passes it with its
// stake, and the backend checks it. Signed with the secret the room service
// shares with the backend for room tickets, under a key of its own, so that
// neither kind of token passes for the other; it holds until it expires.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rooms {

struct SeatClaim {
  std::string room;
  std::string player;  // the account id
  int seats = 0;       // the room's players at most
  std::int64_t expiresAt = 0;  // Unix seconds
};

class SeatProof {
 public:
  static std::string Issue(const SeatClaim& claim, std::string_view secret);
  // The claim when the signature holds and it has not expired at nowSeconds;
  // never with an empty secret.
  static std::optional<SeatClaim> Check(std::string_view proof, std::string_view secret, std::int64_t nowSeconds);
};

}  // namespace rooms
