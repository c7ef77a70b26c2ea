#pragma once
// Renders and sends the lobby's lists on a thread of its own, at a lower
// scheduling priority than the I/O threads: a list costs a walk over every
// listed room when its filter is new to a snapshot, and thousands of lobby
// members must not slow the members of rooms. A session waiting for a list
// gets only the latest one asked for; a list equal to the last one it got
// is not sent again.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/net/WebSocketConnection.h"
#include "platform/rooms/server/LobbyDirectory.h"

namespace rooms {

class LobbySender {
 public:
  LobbySender() = default;
  ~LobbySender();
  LobbySender(const LobbySender&) = delete;
  LobbySender& operator=(const LobbySender&) = delete;

  void Start();
  void Stop();
  // Any thread.
  void Post(std::shared_ptr<net::WebSocketConnection> connection, std::shared_ptr<const LobbyQuery> query);
  void Forget(std::uint64_t session);

 private:
  struct Job {
    std::shared_ptr<net::WebSocketConnection> connection;
    std::shared_ptr<const LobbyQuery> query;
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::unordered_map<std::uint64_t, Job> pending_;
  struct Sent {
    std::weak_ptr<net::WebSocketConnection> connection;  // gone: the entry is swept
    std::shared_ptr<const std::string> frame;
  };
  std::unordered_map<std::uint64_t, Sent> lastSent_;
  std::size_t sweepAt_ = 1024;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace rooms
