#pragma once
// The options a room is created with. Times are in milliseconds; 0 means no
// grace: a cut player leaves at once, an empty room closes at once.

#include <string>
#include <vector>

#include "platform/rooms/protocol/Value.h"

namespace rooms {

struct RoomOptions {
  int maxPlayers = 0;  // 0: the server's limit
  bool isVisible = true;
  bool isOpen = true;
  int playerTtlMs = 0;
  int emptyRoomTtlMs = 0;
  // A member whose connection was cut may come back this long after it left
  // the room, even when the room is closed (not when it is full). 0: never.
  int returnTtlMs = 0;
  // Objects of a player who leaves stay in the room, without an owner.
  bool keepObjectsOfLeaver = false;
  ValueMap customProperties;
  std::vector<std::string> lobbyProperties;  // keys shown in the lobby's room list
  // Room properties only the master may write (or delete); an entry ending in
  // '*' guards every key that starts with what comes before it.
  std::vector<std::string> masterKeys;

  bool IsMasterKey(const std::string& key) const {
    for (const auto& k : masterKeys) {
      if (!k.empty() && k.back() == '*') {
        if (key.compare(0, k.size() - 1, k, 0, k.size() - 1) == 0) return true;
      } else if (k == key) {
        return true;
      }
    }
    return false;
  }
};

}  // namespace rooms
