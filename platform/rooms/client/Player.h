#pragma once
// A member of the current room as the client sees it.

#include <string>

#include "platform/rooms/protocol/Value.h"

namespace rooms {

struct Player {
  int actorNumber = 0;
  std::string userId;
  std::string nickName;
  ValueMap customProperties;
  bool isInactive = false;  // cut off, kept for the room's player time to live
  bool isMasterClient = false;
  bool isLocal = false;
};

}  // namespace rooms
