#pragma once
// The directory of a room service that runs alone: its rooms are all there
// is, every name is free once the node itself has no room of that name, and
// new rooms always stay here.

#include "platform/rooms/server/RoomDirectory.h"

namespace rooms {

class LocalRoomDirectory : public RoomDirectory {
 public:
  std::string NodeId() const override { return "local"; }
  bool Shared() const override { return false; }
  bool Available() const override { return true; }
  Reservation Reserve(const std::string&) override { return Reservation::Reserved; }
  void Publish(const DirectoryEntry&) override {}
  void Remove(const std::string&) override {}
  void ReportLoad(std::int64_t, std::int64_t, std::int64_t) override {}
  std::vector<DirectoryEntry> RemoteRooms() const override { return {}; }
  std::optional<DirectoryEntry> FindRemote(const std::string&) const override { return std::nullopt; }
  std::optional<NodeInfo> FindNode(const std::string&) const override { return std::nullopt; }
  std::optional<NodeInfo> LessLoadedNode(std::int64_t) const override { return std::nullopt; }
  std::vector<std::string> TakeRemoteChanges() override { return {}; }
  DirectoryStats Stats() const override { return {}; }
};

}  // namespace rooms
