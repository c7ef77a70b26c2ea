#pragma once
// /metrics of truco-server in the Prometheus text format: the process, the
// transport, and whichever of the two services run.

#include <string>

namespace net {
class HttpServer;
}
namespace rooms {
class RoomServer;
}
namespace cloud {
class BackendService;
}

namespace truco {

class ServerMetrics {
 public:
  // Either service may be null (not running).
  static std::string Text(const net::HttpServer& server, const rooms::RoomServer* roomServer,
                          const cloud::BackendService* backend);
};

}  // namespace truco
