#pragma once
// Where the rooms of every room-service node are listed. A room lives on
// exactly one node; the directory knows each room's node and its lobby entry,
// and each node's public address and load, so a node can list other nodes'
// rooms in its lobby, send a join for a room elsewhere to that node, and send
// a new room to the least-loaded node. LocalRoomDirectory (one node, nothing
// shared) is the default; RedisRoomDirectory shares it through Redis.
//
// The room manager calls it with its own lock held, so every call but
// Reserve returns at once (work with the shared store happens on the
// directory's own threads); Reserve waits for one bounded round trip.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/rooms/protocol/Value.h"

namespace rooms {

// A room's lobby entry as the directory holds it.
struct DirectoryEntry {
  std::string name;
  std::string node;
  int players = 0;
  int maxPlayers = 0;
  bool open = true;
  bool visible = true;
  ValueMap properties;  // the lobby-visible ones only

  bool operator==(const DirectoryEntry&) const = default;
};

struct NodeInfo {
  std::string id;
  std::string url;  // ws://host:port/rooms, as clients reach it
  std::int64_t rooms = 0;
  std::int64_t members = 0;
  std::int64_t connections = 0;
};

enum class Reservation { Reserved, Taken, Unavailable };

struct DirectoryStats {
  std::string node;
  bool shared = false;
  bool available = true;
  std::int64_t nodes = 1;
  std::int64_t remoteRooms = 0;
  std::int64_t totalRooms = 0;  // every node's, this one's included
  std::uint64_t updatesOut = 0;  // entries written to the shared store
  std::uint64_t updatesIn = 0;   // change messages applied from other nodes
  std::uint64_t commands = 0;    // commands sent to the shared store
  std::uint64_t failures = 0;    // times the shared store was lost
  std::uint64_t rebuilds = 0;    // times this node wrote all its rooms again
};

class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;

  virtual std::string NodeId() const = 0;
  // Whether rooms are shared with other nodes at all.
  virtual bool Shared() const = 0;
  // False while the shared store is unreachable: no new room can be listed.
  virtual bool Available() const = 0;

  // Claims a name for a new room on this node, across every node.
  virtual Reservation Reserve(const std::string& name) = 0;
  // This node's room changed or went away (sent in the background, in order).
  virtual void Publish(const DirectoryEntry& entry) = 0;
  virtual void Remove(const std::string& name) = 0;
  // This node's load, announced with its lease.
  virtual void ReportLoad(std::int64_t rooms, std::int64_t members, std::int64_t connections) = 0;

  // Other nodes' rooms, as last heard.
  virtual std::vector<DirectoryEntry> RemoteRooms() const = 0;
  virtual std::optional<DirectoryEntry> FindRemote(const std::string& name) const = 0;
  virtual std::optional<NodeInfo> FindNode(const std::string& id) const = 0;
  // A live node with clearly fewer rooms than this one (ownRooms), or empty
  // when this node should take the room itself.
  virtual std::optional<NodeInfo> LessLoadedNode(std::int64_t ownRooms) const = 0;
  // Names of other nodes' rooms that changed or left since the last call.
  virtual std::vector<std::string> TakeRemoteChanges() = 0;

  virtual DirectoryStats Stats() const = 0;
};

}  // namespace rooms
