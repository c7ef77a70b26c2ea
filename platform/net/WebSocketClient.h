#pragma once
// A WebSocket client connection (ws://, or wss:// verified as HttpClient
// does) running on an IoThread. Handlers
// run on an I/O thread, one at a time per client; a client that must reach the
// main thread posts from there (the room SDK does). Send, Close and Abort may
// be called from any thread. Destroying the client waits for a running handler
// to return and guarantees no handler runs afterwards.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/IoThread.h"

namespace net {

struct WebSocketClientOptions {
  std::string localAddress;  // source address to bind, empty for any
  std::chrono::milliseconds connectTimeout{5000};
  // Without a frame (or a pong) for this long the server is taken for gone.
  // The client pings after half of it. Zero turns the check off.
  std::chrono::milliseconds idleTimeout{20000};
  std::size_t maxMessageBytes = 1 << 20;
};

class WebSocketClient {
 public:
  struct Handlers {
    std::function<void()> onOpen;
    std::function<void(std::string_view data, bool binary)> onMessage;
    // Once per Connect: after a failed connect or when an open connection ends.
    // reason is empty for a normal close.
    std::function<void(const std::string& reason)> onClose;
  };

  WebSocketClient(IoThread& io, WebSocketClientOptions options, Handlers handlers);
  ~WebSocketClient();
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  // url: ws:// or wss://host:port/path. False when the address cannot be read.
  bool Connect(const std::string& url);
  void Send(std::string text);
  void Send(std::shared_ptr<const std::string> text);
  void SendBinary(std::string data);
  // Sends what is queued, then a normal close.
  void Close();
  // Cuts the TCP connection at once, without a close frame.
  void Abort();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace net
