#pragma once
// Sends a leave notice to a game backend on another process or node:
// POST /v1/match/left with the notice signed by LeaveProof under the rooms
// secret the two share. Blocks until the answer (LeaveNotifier's thread).

#include <chrono>
#include <memory>
#include <string>

#include "platform/rooms/server/LeaveNotifier.h"

namespace net {
class HttpClient;
class IoThread;
}  // namespace net

namespace rooms {

class BackendLeaveSender {
 public:
  // backendUrl: http(s)://host:port of the backend.
  BackendLeaveSender(std::string backendUrl, std::string secret,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
  ~BackendLeaveSender();
  BackendLeaveSender(const BackendLeaveSender&) = delete;
  BackendLeaveSender& operator=(const BackendLeaveSender&) = delete;

  // Done on 200; Refused on another 4xx but 429 (the backend will not take
  // it whatever the retries); Retry when it could not be reached or failed.
  LeaveDelivery Send(const LeaveNotice& notice);

 private:
  std::string url_;
  std::string secret_;
  std::unique_ptr<net::IoThread> io_;
  std::unique_ptr<net::HttpClient> http_;
};

}  // namespace rooms
