#pragma once
// What clients make the room service keep, and whose account pays for it:
// a room's properties count against the account that made the room, a
// member's properties against that member, an object's template and creation
// data against the account that spawned it. The charge lasts as long as the
// thing does, after its maker has left or lost the connection, so rooms and
// objects that linger for their times to live still count. Sizes are the
// encoded size plus a fixed overhead per entry: close to what the server
// holds, and the same on every machine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/rooms/protocol/Value.h"

namespace rooms {

struct RoomObject;

struct LedgerLimits {
  std::size_t roomsPerAccount = 8;        // rooms an account made that still exist
  std::size_t roomBytes = 64 * 1024;      // everything one room holds
  std::size_t accountBytes = 256 * 1024;  // everything charged to one account
  std::size_t totalBytes = 256u << 20;    // everything, all rooms together
};

class RoomLedger {
 public:
  explicit RoomLedger(LedgerLimits limits) : limits_(limits) {}

  static std::size_t Bytes(const Value& value);
  static std::size_t EntryBytes(const std::string& key, const Value& value);
  static std::size_t MapBytes(const ValueMap& map);
  static std::size_t ObjectBytes(const RoomObject& object);
  // What a property update would change the map's size by (Null deletes).
  static std::ptrdiff_t UpdateBytes(const ValueMap& current, const ValueMap& changes);

  // Empty when the account may make one more room, else the error code.
  std::string_view CheckRoom(const std::string& account) const;
  void AddRoom(const std::string& account);
  void RemoveRoom(const std::string& account);

  // Empty when adding delta bytes to a room now holding roomBytes, charged
  // to account, stays within every budget; else the error code. Shrinking
  // is always allowed.
  std::string_view Check(const std::string& account, std::size_t roomBytes, std::ptrdiff_t delta) const;
  // Books delta bytes (negative to give them back) to the account and the total.
  void Charge(const std::string& account, std::ptrdiff_t delta);

  std::size_t TotalBytes() const { return total_; }
  std::size_t AccountBytes(const std::string& account) const;
  std::size_t AccountRooms(const std::string& account) const;

 private:
  struct Account {
    std::size_t rooms = 0;
    std::size_t bytes = 0;
  };
  void Forget(std::unordered_map<std::string, Account>::iterator it);

  LedgerLimits limits_;
  std::unordered_map<std::string, Account> accounts_;
  std::size_t total_ = 0;
};

}  // namespace rooms
