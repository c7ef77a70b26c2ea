#pragma once
// The room service's transport: a WebSocket handler that feeds the room
// manager and sends what it answers. All room state sits behind one mutex;
// frames are built under it and sent after it is released, in the order they
// were made (a second lock hands the order over), so no lock is held while
// sockets are written and per-room order holds even with several threads.
// A ticker thread drives the times to live; the lobby's lists are rendered
// and sent by a LobbySender, off both locks.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/net/WebSocketHandler.h"
#include "platform/rooms/server/LeaveNotifier.h"
#include "platform/rooms/server/LobbySender.h"
#include "platform/rooms/server/RoomManager.h"

namespace rooms {

struct RoomServerOptions {
  std::string ticketSecret;
  RoomLimits limits;
  std::uint64_t seed = 1;
  int tickMs = 50;
  // Null: this node alone (a LocalRoomDirectory).
  std::shared_ptr<RoomDirectory> directory;
  // Where leavers of a room's match go to the game backend; null: nowhere.
  std::shared_ptr<LeaveNotifier> leaves;
};

class RoomServer : public net::WebSocketHandler {
 public:
  explicit RoomServer(RoomServerOptions options);
  ~RoomServer() override;

  void Start();
  void Stop();

  void OnOpen(const std::shared_ptr<net::WebSocketConnection>& connection) override;
  void OnMessage(const std::shared_ptr<net::WebSocketConnection>& connection, std::string_view data,
                 bool binary) override;
  void OnClose(const std::shared_ptr<net::WebSocketConnection>& connection, std::string_view reason) override;

  // Connections, rooms, members and message rates as JSON, for /metrics.
  std::string StatsJson() const;
  RoomManagerStats Stats() const;
  // The room directory as this node sees it (other nodes, Redis traffic).
  DirectoryStats Directory() const;
  // The seats of a room of this node that the account is a member of (active
  // or inactive); empty when the room is not here or the account not in it.
  std::optional<int> SeatsFor(const std::string& room, const std::string& account) const;

 private:
  // Called with mutex_ held (through lock): hands the frames to their
  // connections under it, so they leave in the order the manager made them,
  // then releases it. A hand-over only queues a frame already encoded, and a
  // connection keeps frames in the order they were handed over (the one being
  // served included): no second lock is needed to keep that order.
  void Flush(std::unique_lock<std::mutex>& lock, Outbox& out);
  // Hands the manager's new leave notices to options_.leaves (mutex_ held).
  void PassLeaves(const Now& now);
  Now Clock() const;
  void TickLoop();

  RoomServerOptions options_;
  mutable std::mutex mutex_;  // guards manager_ and connections_
  RoomManager manager_;
  std::unordered_map<std::uint64_t, std::shared_ptr<net::WebSocketConnection>> connections_;
  LobbySender lobby_;

  std::thread ticker_;
  std::mutex tickMutex_;
  std::condition_variable tickWake_;
  bool stopping_ = false;

  // Rates over the last stats interval, filled by the ticker.
  mutable std::mutex rateMutex_;
  double inPerSecond_ = 0;
  double outPerSecond_ = 0;
};

}  // namespace rooms
