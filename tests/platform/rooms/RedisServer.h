#pragma once
// A throwaway redis-server for tests: its own temporary directory, a free
// loopback port, nothing saved to disk. Stop and Start again keep the port,
// so clients come back to the same address (and find Redis empty, as after a
// crash without persistence). Stopped and removed by the destructor.

#include <sys/types.h>

#include <string>

namespace rooms::testing {

class RedisServer {
 public:
  RedisServer() = default;
  ~RedisServer();
  RedisServer(const RedisServer&) = delete;
  RedisServer& operator=(const RedisServer&) = delete;

  // False with *why when no server could be started on this machine.
  bool Start(std::string* why);
  // kill -9: the server is gone at once, with whatever it held.
  void Kill();
  std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  int Port() const { return port_; }

  static bool Installed();

 private:
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = 0;
};

}  // namespace rooms::testing
