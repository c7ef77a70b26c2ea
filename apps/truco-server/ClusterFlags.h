#pragma once
// The room service's cluster flags: with --cluster redis://..., this node
// shares its rooms with every other node on that Redis (RedisRoomDirectory);
// without it the node runs alone, as it always did.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "platform/rooms/server/RedisRoomDirectory.h"

class ClusterFlags {
 public:
  void Add(CLI::App& app);
  bool Enabled() const { return !url_.empty(); }
  // The directory for this node, not started; null with *error on a bad flag.
  std::shared_ptr<rooms::RedisRoomDirectory> MakeDirectory(std::string* error) const;
  // Once the port is known: the address clients are sent to, then start.
  void Start(rooms::RedisRoomDirectory& directory, const std::string& address, int port) const;
  std::size_t MaxRoomsTotal() const { return maxRoomsTotal_; }

 private:
  std::string url_;
  std::string passwordFile_;
  std::string nodeId_;
  std::string publicUrl_;
  std::string prefix_ = "truco:";
  int leaseMs_ = 3000;
  std::size_t maxRoomsTotal_ = 0;
  std::int64_t placementMargin_ = 2;
};
