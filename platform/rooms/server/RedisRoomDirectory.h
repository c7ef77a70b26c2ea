#pragma once
// The room directory shared by several room-service nodes through Redis.
//
// Keys (under a prefix, "truco:" by default):
//   nodes              set of node ids
//   node:<id>          hash url, rooms, members, connections; expires after
//                      the lease, renewed every quarter of it
//   room:<name>        hash node, seq, entry (the lobby entry as JSON)
//   noderooms:<id>     set of the node's room names
// and the channel "changes", where every write of a room entry is announced
// ({"n":node,"q":seq,"e":entry} or {"n":node,"q":seq,"r":name}), so every
// node keeps a copy of the other nodes' rooms without reading Redis on a
// lobby join. A name is reserved with one script (atomic in Redis): free, or
// held by a node whose lease is gone.
//
// A node whose lease has less than a quarter left has missed three renewals:
// its rooms leave every lobby (within the lease of its last renewal), and
// once its lease is gone the first node to notice deletes its keys.
//
// Redis unreachable: Available() turns false (new rooms are refused), the
// node's rooms stay in memory and in its own copy; when Redis answers again
// the node announces itself, writes all its rooms again and reloads the
// others'. Two threads: a writer (lease, entries, clean-up) and a subscriber.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/rooms/server/RedisClient.h"
#include "platform/rooms/server/RoomDirectory.h"

namespace rooms {

struct RedisDirectoryOptions {
  RedisUrl redis;
  std::string nodeId;
  std::string publicUrl;  // ws://host:port/rooms
  std::string prefix = "truco:";
  int leaseMs = 3000;
  int timeoutMs = 250;  // per Redis round trip
  // Another node takes a new room when it has at least this many fewer rooms
  // (and this share of this node's rooms), so placement does not flap on the
  // loads' delay.
  std::int64_t placementMargin = 2;
  double placementShare = 0.1;
};

class RedisRoomDirectory : public RoomDirectory {
 public:
  explicit RedisRoomDirectory(RedisDirectoryOptions options);
  ~RedisRoomDirectory() override;

  // The address clients reach this node at, once known (before Start).
  void SetPublicUrl(std::string url) { options_.publicUrl = std::move(url); }
  void SetNodeId(std::string id) { options_.nodeId = std::move(id); }
  // Starts the threads and returns at once; Available() turns true once
  // Redis has answered.
  void Start();
  // Leaves the directory: this node's rooms and its lease are deleted.
  void Stop();
  // Stops the threads and leaves everything in Redis, as a crash would.
  void Abandon();
  // Waits until the directory is available (or the time is up).
  bool WaitAvailable(std::chrono::milliseconds timeout);

  std::string NodeId() const override { return options_.nodeId; }
  bool Shared() const override { return true; }
  bool Available() const override { return available_; }
  Reservation Reserve(const std::string& name) override;
  void Publish(const DirectoryEntry& entry) override;
  void Remove(const std::string& name) override;
  void ReportLoad(std::int64_t rooms, std::int64_t members, std::int64_t connections) override;
  std::vector<DirectoryEntry> RemoteRooms() const override;
  std::optional<DirectoryEntry> FindRemote(const std::string& name) const override;
  std::optional<NodeInfo> FindNode(const std::string& id) const override;
  std::optional<NodeInfo> LessLoadedNode(std::int64_t ownRooms) const override;
  std::vector<std::string> TakeRemoteChanges() override;
  DirectoryStats Stats() const override;

 private:
  struct Remote {
    DirectoryEntry entry;
    std::uint64_t seq = 0;
  };

  void WriterLoop();
  void SubscriberLoop();
  bool Announce(RedisClient& redis);
  bool Rebuild(RedisClient& redis);
  bool FlushDirty(RedisClient& redis);
  bool LoadRemote(RedisClient& redis);
  void ApplyChange(const std::string& message);
  // With mutex_ held.
  bool Accept(const DirectoryEntry* entry, const std::string& name, const std::string& node, std::uint64_t seq);
  void DropNodeRooms(const std::set<std::string>& liveNodes);
  bool LiveLocked(const std::string& node) const;
  void MarkLost(const std::string& why);
  bool Sleep(std::chrono::milliseconds ms);
  std::string Key(const std::string& kind, const std::string& id) const { return options_.prefix + kind + id; }

  RedisDirectoryOptions options_;
  std::atomic<bool> available_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> seq_;
  std::string refusal_;  // the writer's last error reply from Redis
  std::thread writer_;
  std::thread subscriber_;

  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable wake_;
  std::map<std::string, DirectoryEntry> own_;  // this node's rooms, latest
  std::set<std::string> dirty_;                // own rooms to write (or delete)
  std::map<std::string, Remote> remote_;       // other nodes' rooms
  std::map<std::string, NodeInfo> nodes_;      // other live nodes
  std::set<std::string> changes_;
  std::int64_t rooms_ = 0, members_ = 0, connections_ = 0;
  DirectoryStats stats_;

  std::mutex reserveMutex_;  // one caller at a time on reserveClient_
  RedisClient reserveClient_;
};

}  // namespace rooms
