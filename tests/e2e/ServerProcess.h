#pragma once
// A truco-server started as a child process for a test: waits for its
// "listening port=N" line and stops it (SIGTERM) when destroyed. Plus a
// blocking HTTP/1.1 request on loopback, enough for status and body.

#include <string>
#include <vector>

namespace e2e {

class ServerProcess {
 public:
  // args after the program; false (with the log) when it did not start.
  bool Start(const std::string& program, const std::vector<std::string>& args, std::string* log);
  ~ServerProcess();
  int port() const { return port_; }
  // kill -9: gone at once, nothing cleaned up.
  void Kill();

 private:
  int pid_ = -1;
  int port_ = 0;
};

struct HttpReply {
  int status = 0;
  std::string headers;
  std::string body;
};

HttpReply HttpGet(int port, const std::string& target, const std::string& extraHeaders = "");

}  // namespace e2e
