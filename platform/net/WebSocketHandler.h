#pragma once
// What the HTTP server hands upgraded WebSocket connections to. Calls for one
// connection come in order on its strand; calls for different connections may
// run at the same time on different server threads. OnClose comes exactly once
// per opened connection, after which the connection's Send does nothing.

#include <memory>
#include <string_view>

#include "platform/net/WebSocketConnection.h"

namespace net {

class WebSocketHandler {
 public:
  virtual ~WebSocketHandler() = default;

  virtual void OnOpen(const std::shared_ptr<WebSocketConnection>& connection) = 0;
  virtual void OnMessage(const std::shared_ptr<WebSocketConnection>& connection,
                         std::string_view data, bool binary) = 0;
  // reason is empty for a normal close by either side.
  virtual void OnClose(const std::shared_ptr<WebSocketConnection>& connection,
                       std::string_view reason) = 0;
};

}  // namespace net
