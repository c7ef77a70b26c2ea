#pragma once
// The state of one room, as the room manager keeps it. Plain data: the rules
// that change it live in RoomManager, which owns every Room.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/rooms/protocol/RoomOptions.h"
#include "platform/rooms/protocol/Value.h"

namespace rooms {

struct RoomMember {
  int actor = 0;
  std::string userId;
  std::string nick;
  ValueMap properties;
  bool active = true;
  std::uint64_t session = 0;  // 0 while inactive
  std::int64_t inactiveSinceMs = 0;
};

struct RoomObject {
  int view = 0;
  std::string templateName;
  ValueArray data;
  int owner = 0;  // 0: nobody (its owner left a room that keeps objects)
  int creator = 0;
  std::string creatorUser;  // the account its bytes are charged to
};

struct Room {
  std::string name;
  std::uint64_t order = 0;  // creation order, for the lobby's newest first
  std::string maker;  // the account that created it, charged for its properties
  std::size_t bytes = 0;  // properties, members' properties and objects, as the ledger counts them
  RoomOptions options;  // options.customProperties is the live property set
  std::map<int, RoomMember> members;  // by actor number
  // Accounts cut off from the room, and when they left it (see returnTtlMs).
  static constexpr std::size_t kMaxFormerMembers = 64;
  std::map<std::string, std::int64_t> formerMembers;
  // Accounts cut off from the room's match that may still come back: the
  // match they left, and when the backend is told they are gone for good.
  struct PendingLeave {
    std::string match;
    std::int64_t dueMs = 0;
  };
  std::map<std::string, PendingLeave> pendingLeaves;
  std::vector<RoomObject> objects;    // in creation order
  int nextActor = 1;
  int master = 0;
  std::int64_t emptySinceMs = 0;
  std::uint64_t messages = 0;

  RoomMember* Member(int actor) {
    auto it = members.find(actor);
    return it == members.end() ? nullptr : &it->second;
  }
  bool IsActive(int actor) const {
    auto it = members.find(actor);
    return it != members.end() && it->second.active;
  }
  RoomObject* Object(int view) {
    for (auto& o : objects)
      if (o.view == view) return &o;
    return nullptr;
  }
  int ActiveCount() const {
    int n = 0;
    for (const auto& [a, m] : members) n += m.active ? 1 : 0;
    return n;
  }
};

}  // namespace rooms
