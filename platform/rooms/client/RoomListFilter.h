#pragma once
// What the lobby's room list should hold: the server sends the newest open
// rooms whose lobby-visible properties equal these, up to its own cap, with
// the count of all that match.

#include "platform/rooms/protocol/Value.h"

namespace rooms {

struct RoomListFilter {
  ValueMap properties;
  int maxPlayers = 0;  // 0: any
  int limit = 0;       // rooms in the list, 0: as many as the server sends

  bool operator==(const RoomListFilter&) const = default;
};

}  // namespace rooms
