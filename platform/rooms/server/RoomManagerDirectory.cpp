// The room manager's side of the room directory: where a new room goes, a
// name claimed across the nodes, and joins sent to the node of their room.

#include <algorithm>
#include <boost/json.hpp>

#include "platform/rooms/server/RoomManager.h"

namespace rooms {
namespace json = boost::json;

// Builds the entry from the room's present state on each call, so a later change to the room
// reaches other nodes only when the entry is published again.
DirectoryEntry RoomManager::EntryOf(const Room& room) const {
  DirectoryEntry e;
  e.name = room.name;
  e.node = roomDirectory_->NodeId();
  e.players = static_cast<int>(room.members.size());
  e.maxPlayers = room.options.maxPlayers;
  e.open = room.options.isOpen;
  e.visible = room.options.isVisible;
  // A listed key the room has not set is left out, so a filter on it in RemoteRandomMatch fails
  // instead of comparing with an empty value.
  for (const auto& key : room.options.lobbyProperties) {
    auto it = room.options.customProperties.find(key);
    if (it != room.options.customProperties.end()) e.properties[key] = it->second;
  }
  return e;
}

// Only queues the answer: the session's own state stays as it was. A zero rid and an empty name
// are left out of the frame.
void RoomManager::SendRedirect(Session& s, const ClientMessage& m, const char* op, const std::string& name,
                               const NodeInfo& node, Outbox& out) {
  ++stats_.redirects;
  json::object o;
  o["t"] = "redirect";
  if (m.rid) o["rid"] = m.rid;
  o["op"] = op;
  if (!name.empty()) o["name"] = name;
  o["node"] = node.id;
  o["url"] = node.url;
  Send(out, s.id, std::make_shared<const std::string>(json::serialize(o)));
}

// A node without a shared directory accepts at once, so the checks below, maxRoomsTotal among
// them, apply only between nodes.
bool RoomManager::PlaceHere(Session& s, const ClientMessage& m, Outbox& out) {
  if (!roomDirectory_->Shared()) return true;
  if (!roomDirectory_->Available()) {
    SendError(out, s.id, m.rid, "create", "directory_unavailable",
              "the room directory cannot be reached; no new rooms for now, try again soon");
    return false;
  }
  const auto& limits = options_.limits;
  if (limits.maxRoomsTotal && static_cast<std::size_t>(roomDirectory_->Stats().totalRooms) >= limits.maxRoomsTotal) {
    SendError(out, s.id, m.rid, "create", "limit_rooms", "the service is full");
    return false;
  }
  if (auto node = roomDirectory_->LessLoadedNode(static_cast<std::int64_t>(rooms_.size()))) {
    SendRedirect(s, m, "create", "", *node, out);
    return false;
  }
  return true;
}

// On true, name holds the claimed name, which may differ from the one passed in, so the caller
// must read it back.
bool RoomManager::ReserveName(Session& s, const ClientMessage& m, std::string& name, Outbox& out) {
  for (int attempt = 0;; ++attempt) {
    switch (roomDirectory_->Reserve(name)) {
      case Reservation::Reserved: return true;
      case Reservation::Unavailable:
        SendError(out, s.id, m.rid, "create", "directory_unavailable",
                  "the room directory cannot be reached; no new rooms for now, try again soon");
        return false;
      case Reservation::Taken:
        // A name the client chose is never swapped for another. A generated one is redrawn on
        // attempts 0 to 7; the ninth clash, at attempt 8, gives up.
        if (!m.roomName.empty() || attempt == 8) {
          SendError(out, s.id, m.rid, "create", "name_taken", "a room with that name exists");
          return false;
        }
        name = NewRoomName();
        break;
    }
  }
}

// False means nothing was sent, so the answer is still the caller's to give.
bool RoomManager::RedirectJoin(Session& s, const ClientMessage& m, const std::string& name, Outbox& out) {
  if (!roomDirectory_->Shared()) return false;
  auto entry = roomDirectory_->FindRemote(name);
  if (!entry) return false;
  auto node = roomDirectory_->FindNode(entry->node);
  if (!node || node->url.empty()) return false;
  SendRedirect(s, m, m.op == ClientOp::Rejoin ? "rejoin" : "join", name, *node, out);
  return true;
}

std::optional<DirectoryEntry> RoomManager::RemoteRandomMatch(const ClientMessage& m) {
  if (!roomDirectory_->Shared()) return std::nullopt;
  std::vector<DirectoryEntry> candidates;
  for (auto& e : roomDirectory_->RemoteRooms()) {
    if (!e.open || !e.visible || e.players >= e.maxPlayers) continue;
    // Zero accepts any size; otherwise the match is exact, so a filter of 4 passes over a room for
    // 8.
    if (m.filterMaxPlayers && e.maxPlayers != m.filterMaxPlayers) continue;
    // Only lobby-visible properties travel; a filter on any other key finds
    // no room elsewhere.
    bool match = std::all_of(m.filter.begin(), m.filter.end(), [&](const auto& kv) {
      auto p = e.properties.find(kv.first);
      return p != e.properties.end() && p->second == kv.second;
    });
    if (match) candidates.push_back(std::move(e));
  }
  if (candidates.empty()) return std::nullopt;
  // Sorting by name makes the pick depend on the seed and the set of rooms, not on the order the
  // directory lists them in.
  std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return candidates[rng_() % candidates.size()];
}

void RoomManager::ExchangeWithDirectory(const Now& now) {
  if (!roomDirectory_->Shared()) return;
  for (const auto& name : listDirty_) {
    auto it = rooms_.find(name);
    // A changed name may belong to a room that is already gone; nothing is published for it here.
    if (it != rooms_.end()) roomDirectory_->Publish(EntryOf(*it->second));
  }
  // Other nodes' rooms join this node's lobby list, in the order they were first heard of.
  for (const auto& name : roomDirectory_->TakeRemoteChanges()) {
    // For a name both sides have, this node's own room keeps its lobby entry.
    if (rooms_.count(name)) continue;
    auto entry = roomDirectory_->FindRemote(name);
    if (!entry) {
      // Forgetting the order means that a room later listed under the same name joins at the end.
      remoteOrder_.erase(name);
      directory_.Remove(name);
      continue;
    }
    auto [order, fresh] = remoteOrder_.try_emplace(name, 0);
    // Only a first sighting takes a number: with listOrder_ at 7 a new room gets 8 and keeps it
    // through later updates.
    if (fresh) order->second = ++listOrder_;
    directory_.Update(*entry, order->second);
  }
  // The negative start value makes the first call report at once; after a report at 5000 ms the
  // next comes at 6000 or later.
  if (loadReportedMs_ < 0 || now.ms - loadReportedMs_ >= 1000) {
    loadReportedMs_ = now.ms;
    std::int64_t members = 0;
    // Counts connected sessions that are in a room, not the rooms' member lists.
    for (const auto& [id, session] : sessions_) members += session.room.empty() ? 0 : 1;
    roomDirectory_->ReportLoad(static_cast<std::int64_t>(rooms_.size()), members,
                               static_cast<std::int64_t>(sessions_.size()));
  }
}

}  // namespace rooms
