/*
 * Reduces rooms to encoded entries and renders filtered lists from them. Both Update overloads end
 * in Put, or in Remove when the room is closed or hidden, and these keep byOrder_ and orderOf_ in
 * step and set changed_. Publish freezes the entries into a snapshot with the next version, and
 * Render reads that snapshot alone, so a holder of an older one still gets a consistent list.
 */
#include "platform/rooms/server/LobbyDirectory.h"

#include <boost/json.hpp>

#include "platform/rooms/server/Room.h"

namespace rooms {
namespace json = boost::json;

namespace {
constexpr std::size_t kCachedFilters = 256;  // distinct filters kept per snapshot
}

std::string LobbyFilter::Key() const {
  return json::serialize(MapToJson(properties)) + "|" + std::to_string(maxPlayers) + "|" + std::to_string(limit);
}

std::shared_ptr<const std::string> LobbySnapshot::Render(const LobbyFilter& filter, std::size_t maxBytes) const {
  // The byte limit is part of the key because it decides where a list is cut off.
  std::string key = filter.Key() + "|" + std::to_string(maxBytes);
  {
    std::lock_guard lock(cacheMutex_);
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
  }
  // Room after the list for the head and the tail of the message.
  static constexpr std::size_t kFrame = 96;
  std::string rooms;
  std::size_t shown = 0, total = 0;
  bool full = false;
  for (const auto& e : entries_) {
    if (filter.maxPlayers && e->maxPlayers != filter.maxPlayers) continue;
    bool match = true;
    for (const auto& [k, v] : filter.properties) {
      auto p = e->properties.find(k);
      if (p == e->properties.end() || p->second != v) {
        match = false;
        break;
      }
    }
    if (!match) continue;
    // Counted before the caps apply: 50 matches under a limit of 20 give 20 rooms and a total of
    // 50.
    ++total;
    if (full || shown >= filter.limit) continue;
    // The 1 is for the comma. With maxBytes 1000 and 700 bytes of rooms so far, an entry of 203
    // bytes still fits (700 + 203 + 1 + 96 = 1000) and one of 204 does not.
    if (rooms.size() + e->json.size() + 1 + kFrame > maxBytes) {
      full = true;  // older rooms that would fit are not shown out of order
      continue;
    }
    if (shown++) rooms.push_back(',');
    rooms += e->json;
  }
  auto frame = std::make_shared<const std::string>(R"({"t":"rooms","full":true,"version":)" + std::to_string(version_) +
                                                   R"(,"total":)" + std::to_string(total) + R"(,"rooms":[)" + rooms +
                                                   "]}");
  std::lock_guard lock(cacheMutex_);
  // Rendering ran unlocked, so another thread may have stored the same key first; emplace then
  // keeps that frame. A full cache evicts nothing, and further filters are rendered on each call.
  if (cache_.size() < kCachedFilters) cache_.emplace(std::move(key), frame);
  return frame;
}

LobbyDirectory::LobbyDirectory() : current_(std::make_shared<const LobbySnapshot>(0, std::vector<std::shared_ptr<const LobbyEntry>>{})) {}

void LobbyDirectory::Update(const Room& room, std::uint64_t order) {
  if (!room.options.isVisible || !room.options.isOpen) return Remove(room.name);
  ValueMap properties;
  for (const auto& key : room.options.lobbyProperties) {
    auto it = room.options.customProperties.find(key);
    if (it != room.options.customProperties.end()) properties[key] = it->second;
  }
  Put(room.name, order, static_cast<int>(room.members.size()), room.options.maxPlayers, std::move(properties));
}

void LobbyDirectory::Update(const DirectoryEntry& room, std::uint64_t order) {
  if (!room.visible || !room.open) return Remove(room.name);
  Put(room.name, order, room.players, room.maxPlayers, room.properties);
}

void LobbyDirectory::Put(const std::string& name, std::uint64_t order, int players, int maxPlayers,
                         ValueMap properties) {
  auto entry = std::make_shared<LobbyEntry>();
  entry->name = name;
  entry->order = order;
  entry->maxPlayers = maxPlayers;
  entry->properties = std::move(properties);
  json::object e;
  e["name"] = name;
  e["players"] = players;
  e["max"] = maxPlayers;
  e["open"] = true;
  e["props"] = MapToJson(entry->properties);
  // Encoded once per change, so that Render only has to join strings.
  entry->json = json::serialize(e);
  auto known = orderOf_.find(name);
  // A known name with a new order would otherwise stay listed under its old slot too.
  if (known != orderOf_.end() && known->second != order) byOrder_.erase(known->second);
  orderOf_[name] = order;
  byOrder_[order] = std::move(entry);
  changed_ = true;
}

void LobbyDirectory::Remove(const std::string& name) {
  auto it = orderOf_.find(name);
  if (it == orderOf_.end()) return;
  byOrder_.erase(it->second);
  orderOf_.erase(it);
  changed_ = true;
}

void LobbyDirectory::Publish() {
  if (!changed_) return;
  changed_ = false;
  std::vector<std::shared_ptr<const LobbyEntry>> newestFirst;
  newestFirst.reserve(byOrder_.size());
  for (auto it = byOrder_.rbegin(); it != byOrder_.rend(); ++it) newestFirst.push_back(it->second);
  current_ = std::make_shared<const LobbySnapshot>(current_->Version() + 1, std::move(newestFirst));
}

}  // namespace rooms
