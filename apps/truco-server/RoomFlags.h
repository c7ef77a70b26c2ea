#pragma once
// The room service's limits as command-line flags, each with its environment
// variable (--rooms-max-rooms, TRUCO_ROOMS_MAX_ROOMS). The defaults are those
// of rooms::RoomLimits and net::HttpServerOptions; docs/rooms-protocol.md
// lists every limit with its error.

#include <sys/resource.h>

#include <CLI/CLI.hpp>

#include "platform/net/HttpServer.h"
#include "platform/rooms/server/RoomServer.h"

class RoomFlags {
 public:
  void Add(CLI::App& app);
  // The WebSocket limits of the shared server; descriptors is the process's
  // limit, which the connection limit keeps a reserve under.
  void ApplyTo(net::HttpServerOptions& http, rlim_t descriptors) const;
  void ApplyTo(rooms::RoomServerOptions& rooms) const;
  // Where a room service without a backend in its process tells who left a
  // match (empty: nowhere), and how hard it tries.
  const std::string& BackendUrl() const { return backendUrl_; }
  const rooms::LeaveNotifierOptions& LeaveOptions() const { return leaveOptions_; }

 private:
  rooms::RoomLimits limits_;
  double messagesPerSecond_ = 100;
  double pingsPerSecond_ = 10;
  std::size_t backlogBytes_ = 4 << 20;
  std::size_t perAddress_ = 256;
  bool limitLoopback_ = false;
  std::size_t descriptorReserve_ = 0;  // 0: a tenth of the limit, at least 64
  std::string backendUrl_;
  rooms::LeaveNotifierOptions leaveOptions_;
};
