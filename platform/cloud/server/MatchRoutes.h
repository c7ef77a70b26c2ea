#pragma once
// The routes of online matches' stakes and pots (MatchStore): taking a
// stake, reporting the result, reading where a match stands.
// docs/backend-api.md lists them with an example exchange.

#include <functional>
#include <optional>
#include <string>

#include "platform/cloud/server/BackendRoutes.h"

namespace cloud {

class MatchStore;

class MatchRoutes {
 public:
  // roomSeats (may be null): the seats of a room the player is a member of.
  using RoomSeats = std::function<std::optional<int>(const std::string& room, const std::string& playerId)>;
  // roomSeats null: a stake needs the room service's seat proof, signed with
  // roomsSecret (rooms on another process or node).
  static void AddTo(BackendRoutes& routes, MatchStore& store, RoomSeats roomSeats, std::string roomsSecret);
};

}  // namespace cloud
