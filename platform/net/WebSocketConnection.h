#pragma once
// One accepted WebSocket connection as a handler sees it. Send and Close may
// be called from any thread: they are posted to the connection's strand, which
// keeps one write in flight and queues the rest in order.

#include <cstdint>
#include <memory>
#include <string>

namespace net {

class WebSocketConnection {
 public:
  virtual ~WebSocketConnection() = default;

  virtual void Send(std::string text) = 0;
  // Shares one encoded message among many recipients of a broadcast.
  virtual void Send(std::shared_ptr<const std::string> text) = 0;
  virtual void SendBinary(std::string data) = 0;
  // Sends what is queued, then a normal close frame.
  virtual void Close() = 0;
  // Drops the socket at once without a close handshake.
  virtual void Abort() = 0;

  virtual std::uint64_t Id() const = 0;
  virtual const std::string& RemoteAddress() const = 0;
  // The request path the connection was upgraded on ("/rooms").
  virtual const std::string& Path() const = 0;
};

}  // namespace net
