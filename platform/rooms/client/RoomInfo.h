#pragma once
// One entry of the lobby's room list.

#include <string>

#include "platform/rooms/protocol/Value.h"

namespace rooms {

struct RoomInfo {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  bool removedFromList = false;  // closed or hidden: drop it from the cache
  ValueMap customProperties;     // only the lobby-visible keys
};

}  // namespace rooms
