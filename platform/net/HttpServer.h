#pragma once
// An HTTP/1.1 server with keep-alive and WebSocket upgrade on chosen paths.
// Plain requests go to one handler function; it runs on the server's threads,
// possibly several at once, so it must be thread-safe. The asynchronous form
// may answer later, from any thread; the connection reads its next request
// only after the answer. Requests that are too large or malformed are
// answered with a JSON error without calling it. Each of the threads runs an
// event loop of its own and a connection stays on the loop it was dealt to,
// so a request and its reply never hop threads unless the reply is made on
// another one.
// Configure (handlers) before Start; Start/Stop from one owning thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/WebSocketHandler.h"

namespace net {

struct HttpServerOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;  // 0 picks a free port; read it with Port() after Start
  int threads = 1;
  std::size_t maxBodyBytes = 1 << 20;
  std::size_t maxHeaderBytes = 16 << 10;
  std::chrono::milliseconds idleTimeout{30000};
  // WebSocket: a frame above this closes the connection (code 1009). Services
  // apply their own, smaller message limit and answer it with an error.
  std::size_t maxWebSocketMessageBytes = 64 << 10;
  // WebSocket keep-alive: the server pings after half of this without traffic
  // and drops the peer when nothing comes back within the rest.
  std::chrono::milliseconds webSocketIdleTimeout{20000};
  // A peer that lets this many bytes of outgoing frames pile up is dropped.
  // Every frame counts, pongs and pings too, with a small fixed overhead each.
  std::size_t maxWebSocketBacklogBytes = 4 << 20;
  // Pings a peer may send (sustained per second, and in a burst); the ones
  // above are not answered, and a peer that keeps sending them is dropped.
  double webSocketPingsPerSecond = 10;
  double webSocketPingBurst = 20;
  // Open WebSocket connections per remote address; 0 is no cap. Loopback is
  // left out unless limitLoopback is set (tests and load generators).
  std::size_t maxWebSocketsPerAddress = 0;
  bool limitLoopback = false;
  // Once this many connections of any kind are open, new WebSocket upgrades
  // are refused (503) while plain HTTP requests are still served, so that
  // the descriptors left go to requests and to players already signed in.
  // 0 is no limit.
  std::size_t webSocketConnectionLimit = 0;
  int listenBacklog = 4096;
};

struct HttpServerStats {
  std::uint64_t httpRequests = 0;
  std::uint64_t webSocketOpened = 0;
  std::uint64_t webSocketOpen = 0;
  std::uint64_t connectionsOpen = 0;  // TCP connections of any kind
  std::uint64_t webSocketRefused = 0;  // upgrades refused by the limits above
  std::uint64_t webSocketDropped = 0;  // peers dropped for their backlog or pings
  std::uint64_t framesIn = 0;
  std::uint64_t framesOut = 0;
  std::uint64_t bytesIn = 0;
  std::uint64_t bytesOut = 0;
};

class HttpServer {
 public:
  using RequestHandler = std::function<HttpResponse(const HttpRequest&)>;
  // Answers one request, exactly once, from any thread.
  using Responder = std::function<void(HttpResponse)>;
  // May answer after it returns (a reply that waits for a commit, say). It
  // must not throw once it has answered.
  using AsyncRequestHandler = std::function<void(const HttpRequest&, Responder)>;

  explicit HttpServer(HttpServerOptions options = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  void SetRequestHandler(RequestHandler handler);
  // Takes the place of the RequestHandler.
  void SetAsyncRequestHandler(AsyncRequestHandler handler);
  // Upgrades on exactly this path (query ignored) go to the handler.
  void SetWebSocketHandler(const std::string& path, std::shared_ptr<WebSocketHandler> handler);

  bool Start(std::string* error);
  // Stops accepting, closes WebSocket peers with a normal close (waiting at
  // most the grace period for them), then stops the threads.
  void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

  // Runs task after the handlers already due on the calling thread's loop
  // when it is one of the server's; from any other thread, on one of them.
  void Post(std::function<void()> task);
  // Runs task once every loop has run the handlers already due on it, on
  // the thread of the last one (a commit shared by the requests of all).
  void PostAfterAll(std::function<void()> task);
  // Serves a connected stream socket as if accepted (the TLS front door's
  // plain end); remoteAddress is the peer's. Takes the descriptor.
  void Adopt(int fd, std::string remoteAddress);

  std::uint16_t Port() const;
  HttpServerStats Stats() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace net
