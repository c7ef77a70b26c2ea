#pragma once
// An account that left a room's match for good, for the game backend: the
// room's name, its "matchId" property, and the account.

#include <string>

namespace rooms {

struct LeaveNotice {
  std::string room;
  std::string match;
  std::string account;

  bool operator<(const LeaveNotice& o) const {
    return room != o.room ? room < o.room : match != o.match ? match < o.match : account < o.account;
  }
  bool operator==(const LeaveNotice& o) const = default;
};

}  // namespace rooms
