#pragma once
// The lobby's room list: the one place that produces it. The room manager
// tells the directory which rooms changed (under its lock, one entry at a
// time) and publishes a snapshot at most every 200 ms; a list is rendered from a
// snapshot without any lock of the rooms, so building it never holds up the
// members of rooms. A list is the newest open, visible rooms that match the
// asker's filter, capped in rooms and in bytes, with the total count of
// matches. Lists of one filter on one snapshot are rendered once and shared.
// A directory shared between servers would stand behind this same seam.
//
// LobbyDirectory: one caller at a time (the room manager). LobbySnapshot:
// immutable apart from its render cache, safe from any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rooms/protocol/Value.h"
#include "platform/rooms/server/RoomDirectory.h"

namespace rooms {

struct Room;

struct LobbyFilter {
  ValueMap properties;  // lobby-visible properties that must be equal
  int maxPlayers = 0;   // 0: any
  std::size_t limit = 0;  // rooms at most (already capped by the server)
  std::string Key() const;
};

struct LobbyEntry {
  std::string name;
  std::uint64_t order = 0;  // creation order: higher is newer
  int maxPlayers = 0;
  ValueMap properties;  // the lobby-visible ones
  std::string json;     // the encoded entry
};

class LobbySnapshot {
 public:
  LobbySnapshot(std::uint64_t version, std::vector<std::shared_ptr<const LobbyEntry>> newestFirst)
      : version_(version), entries_(std::move(newestFirst)) {}

  std::uint64_t Version() const { return version_; }
  std::size_t Size() const { return entries_.size(); }
  // The "rooms" message for filter, at most maxBytes long.
  std::shared_ptr<const std::string> Render(const LobbyFilter& filter, std::size_t maxBytes) const;

 private:
  std::uint64_t version_;
  std::vector<std::shared_ptr<const LobbyEntry>> entries_;
  mutable std::mutex cacheMutex_;
  mutable std::unordered_map<std::string, std::shared_ptr<const std::string>> cache_;
};

// A list to send: rendered by the transport, off the rooms' lock.
struct LobbyQuery {
  std::shared_ptr<const LobbySnapshot> snapshot;
  LobbyFilter filter;
  std::size_t maxBytes = 0;
  std::uint64_t stamp = 0;  // issue order, so that a later list wins

  std::shared_ptr<const std::string> Render() const { return snapshot->Render(filter, maxBytes); }
};

class LobbyDirectory {
 public:
  LobbyDirectory();

  // The room as the lobby shows it now; a closed or hidden room leaves the list.
  void Update(const Room& room, std::uint64_t order);
  // Another node's room, as the shared room directory has it.
  void Update(const DirectoryEntry& room, std::uint64_t order);
  void Remove(const std::string& name);
  // A new snapshot when something changed since the last one.
  void Publish();
  const std::shared_ptr<const LobbySnapshot>& Current() const { return current_; }

 private:
  void Put(const std::string& name, std::uint64_t order, int players, int maxPlayers, ValueMap properties);

  std::map<std::uint64_t, std::shared_ptr<const LobbyEntry>> byOrder_;
  std::unordered_map<std::string, std::uint64_t> orderOf_;
  std::shared_ptr<const LobbySnapshot> current_;
  bool changed_ = false;
};

}  // namespace rooms
