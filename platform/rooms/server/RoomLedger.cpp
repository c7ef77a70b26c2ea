/*
 * Measures stored values in bytes and keeps the running charges, per account and for the whole
 * server. The size functions depend only on their arguments, so content that has not changed gives
 * back exactly what it was charged. Callers ask CheckRoom or Check first, because AddRoom and
 * Charge book without looking at the limits. An account's entry appears with its first room or
 * charge and goes through Forget when both counts are back at zero.
 */
#include "platform/rooms/server/RoomLedger.h"

#include "platform/rooms/server/Room.h"

namespace rooms {

namespace {
constexpr std::size_t kEntryOverhead = 32;
}

std::size_t RoomLedger::Bytes(const Value& value) {
  switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::Int:
    case Value::Type::Float:
    case Value::Type::Bool: return 8;
    case Value::Type::Text: return 8 + value.AsText().size();
    case Value::Type::IntArray: return 8 + 12 * value.AsIntArray().size();
    case Value::Type::TextArray: {
      std::size_t n = 8;
      for (const auto& s : value.AsTextArray()) n += 8 + s.size();
      return n;
    }
    case Value::Type::Array: {
      std::size_t n = 8;
      for (const auto& v : value.AsArray()) n += Bytes(v);
      return n;
    }
    case Value::Type::Map: return 8 + MapBytes(value.AsMap());
  }
  return 8;
}

std::size_t RoomLedger::EntryBytes(const std::string& key, const Value& value) {
  return kEntryOverhead + key.size() + Bytes(value);
}

std::size_t RoomLedger::MapBytes(const ValueMap& map) {
  std::size_t n = 0;
  for (const auto& [k, v] : map) n += EntryBytes(k, v);
  return n;
}

std::size_t RoomLedger::ObjectBytes(const RoomObject& object) {
  std::size_t n = kEntryOverhead + object.templateName.size();
  for (const auto& v : object.data) n += Bytes(v);
  return n;
}

// Each changed key gives back its old entry and pays for its new one. Replacing the Int under "hp"
// with the Text "full" takes off 32 + 2 + 8 = 42 and adds 32 + 2 + 12 = 46, so the result is 4; a
// Null there gives -42, and a Null for an absent key gives 0.
std::ptrdiff_t RoomLedger::UpdateBytes(const ValueMap& current, const ValueMap& changes) {
  std::ptrdiff_t delta = 0;
  for (const auto& [k, v] : changes) {
    auto it = current.find(k);
    if (it != current.end()) delta -= static_cast<std::ptrdiff_t>(EntryBytes(k, it->second));
    if (!v.IsNull()) delta += static_cast<std::ptrdiff_t>(EntryBytes(k, v));
  }
  return delta;
}

std::string_view RoomLedger::CheckRoom(const std::string& account) const {
  return AccountRooms(account) >= limits_.roomsPerAccount ? "limit_account_rooms" : "";
}

void RoomLedger::AddRoom(const std::string& account) { ++accounts_[account].rooms; }

void RoomLedger::RemoveRoom(const std::string& account) {
  auto it = accounts_.find(account);
  if (it == accounts_.end()) return;
  if (it->second.rooms > 0) --it->second.rooms;
  Forget(it);
}

std::string_view RoomLedger::Check(const std::string& account, std::size_t roomBytes, std::ptrdiff_t delta) const {
  if (delta <= 0) return "";
  auto grow = static_cast<std::size_t>(delta);
  // Landing exactly on a limit passes. The first limit exceeded names the code, from the room to
  // the account to the server.
  if (roomBytes + grow > limits_.roomBytes) return "limit_room_bytes";
  if (AccountBytes(account) + grow > limits_.accountBytes) return "limit_account_bytes";
  if (total_ + grow > limits_.totalBytes) return "limit_server_bytes";
  return "";
}

void RoomLedger::Charge(const std::string& account, std::ptrdiff_t delta) {
  if (delta == 0) return;
  auto& a = accounts_[account];
  if (delta > 0) {
    a.bytes += static_cast<std::size_t>(delta);
    total_ += static_cast<std::size_t>(delta);
  } else {
    auto back = static_cast<std::size_t>(-delta);
    // The counts are unsigned, so the amount given back is capped at what is booked; otherwise
    // they would wrap to huge values.
    a.bytes -= std::min(a.bytes, back);
    total_ -= std::min(total_, back);
  }
  Forget(accounts_.find(account));
}

std::size_t RoomLedger::AccountBytes(const std::string& account) const {
  auto it = accounts_.find(account);
  return it == accounts_.end() ? 0 : it->second.bytes;
}

std::size_t RoomLedger::AccountRooms(const std::string& account) const {
  auto it = accounts_.find(account);
  return it == accounts_.end() ? 0 : it->second.rooms;
}

void RoomLedger::Forget(std::unordered_map<std::string, Account>::iterator it) {
  if (it != accounts_.end() && it->second.rooms == 0 && it->second.bytes == 0) accounts_.erase(it);
}

}  // namespace rooms
