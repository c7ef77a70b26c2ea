/*
 * Accepts TCP connections on the first event loop and deals them out over the pool. An HttpSession
 * then repeats read, handle and reply on its own loop until the peer leaves, keep-alive ends or an
 * upgrade moves the socket to a WebSocketSession. ServerShared carries the options, handlers,
 * counters and stop flag to the sessions. Handlers are read without a lock, so they must be set
 * before Start. Stop raises the flag, closes the acceptor and the WebSockets, waits up to the
 * grace period for these and only then ends the loops.
 */
#include "platform/net/HttpServer.h"

#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <atomic>
#include <optional>

#include "platform/engine/core/Debug.h"
#include "platform/net/IoLoopPool.h"
#include "platform/net/WebSocketSession.h"

namespace net {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// True for whatever comes from Beast's HTTP error category, which also holds end_of_stream,
// body_limit and header_limit; OnRead must therefore test those three first.
bool IsParseError(const beast::error_code& ec) {
  return ec.category() == http::make_error_code(http::error::bad_target).category();
}

std::string ToLower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The handler's headers are set after the defaults and so can replace them. prepare_payload comes
// last because it derives Content-Length from the finished body.
http::response<http::string_body> ToBeast(const HttpResponse& response, unsigned version, bool keepAlive) {
  http::response<http::string_body> out{static_cast<http::status>(response.status), version};
  out.set(http::field::server, "truco-server");
  out.set(http::field::content_type, response.contentType);
  for (const auto& [name, value] : response.headers) out.set(name, value);
  out.body() = response.body;
  out.keep_alive(keepAlive);
  out.prepare_payload();
  return out;
}

// One connection, one request at a time: the next DoRead starts only after the reply is written.
// The pending Asio handler, or the responder given to an asynchronous handler, holds the
// shared_ptr that keeps the session alive; when none is left, the socket closes.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  // remoteAddress: the peer's, when the socket cannot tell it (one adopted
  // from the TLS front door); empty reads it from the socket.
  HttpSession(tcp::socket&& socket, std::shared_ptr<ServerShared> shared,
              std::shared_ptr<const HttpServer::AsyncRequestHandler> asyncHandler, std::string remoteAddress = {})
      : stream_(std::move(socket)),
        remoteAddress_(std::move(remoteAddress)),
        shared_(std::move(shared)),
        asyncHandler_(std::move(asyncHandler)) {
    shared_->connectionsOpen.fetch_add(1, std::memory_order_relaxed);
  }
  // Upgraded, the connection is counted twice until this goes, a moment later.
  ~HttpSession() { shared_->connectionsOpen.fetch_sub(1, std::memory_order_relaxed); }

  void Run() {
    asio::dispatch(stream_.get_executor(), beast::bind_front_handler(&HttpSession::DoRead, shared_from_this()));
  }

 private:
  void DoRead() {
    // A parser serves one message only, while buffer_ stays, as it may already hold the start of
    // the next request.
    parser_.emplace();
    parser_->body_limit(shared_->options.maxBodyBytes);
    parser_->header_limit(static_cast<std::uint32_t>(shared_->options.maxHeaderBytes));
    // Covers the wait for a request as well as its reading, so a quiet keep-alive connection ends
    // after idleTimeout.
    stream_.expires_after(shared_->options.idleTimeout);
    http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&HttpSession::OnRead, shared_from_this()));
  }

  void OnRead(beast::error_code ec, std::size_t) {
    if (ec == http::error::end_of_stream) {
      beast::error_code ignored;
      stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      return;
    }
    // No complete request came out of the parser, so the refusals here go out as HTTP/1.1 without
    // asking for its version.
    if (ec == http::error::body_limit || ec == http::error::header_limit) {
      return Refuse(413, "too_large", "request too large", 11);
    }
    if (ec && IsParseError(ec)) {
      return Refuse(400, "bad_request", "malformed request", 11);
    }
    if (ec) return;  // timeout, reset: nothing to answer

    auto request = parser_->release();
    std::string_view fullTarget = request.target();
    // For "/a?b=1" the path is "/a" and the query "b=1"; without '?' npos makes substr take the
    // whole target.
    size_t question = fullTarget.find('?');
    std::string path(fullTarget.substr(0, question));

    if (websocket::is_upgrade(request)) {
      auto it = shared_->webSocketHandlers.find(path);
      if (it == shared_->webSocketHandlers.end() || shared_->stopping) {
        return Refuse(404, "not_found", "no WebSocket endpoint here", request.version());
      }
      std::string remote = RemoteAddress();
      // Near the descriptor limit new WebSockets (not yet signed in) go first,
      // so that requests and the players already in keep being served.
      std::size_t limit = shared_->options.webSocketConnectionLimit;
      // The constructor has already counted this connection: with a limit of 100 and 100 others
      // open it reads 101 and is refused, with 99 others it passes.
      if (limit > 0 && shared_->connectionsOpen.load(std::memory_order_relaxed) > limit) {
        shared_->webSocketRefused.fetch_add(1, std::memory_order_relaxed);
        return Refuse(503, "busy", "server busy, try again later", request.version());
      }
      // Last of the checks, so that the refusals above leave no place taken.
      if (!shared_->TakeAddressPlace(remote)) {
        shared_->webSocketRefused.fetch_add(1, std::memory_order_relaxed);
        return Refuse(429, "too_many_connections", "too many connections from this address", request.version());
      }
      // The HTTP deadline must not follow the socket. After release_socket this session has
      // nothing pending and ends on return.
      stream_.expires_never();
      std::make_shared<WebSocketSession>(stream_.release_socket(), std::move(remote), std::move(path), it->second, shared_)
          ->Run(std::move(request));
      return;
    }

    shared_->httpRequests.fetch_add(1, std::memory_order_relaxed);
    HttpRequest plain;
    plain.method = std::string(request.method_string());
    plain.target = path;
    if (question != std::string_view::npos) plain.query = std::string(fullTarget.substr(question + 1));
    // Lower-case names are what HttpRequest::Header looks up; of a repeated header the last value
    // stays.
    for (const auto& field : request) plain.headers[ToLower(field.name_string())] = std::string(field.value());
    plain.body = std::move(request.body());
    plain.remoteAddress = RemoteAddress();

    if (asyncHandler_) return Answer(plain, request.version(), request.keep_alive());

    HttpResponse response;
    if (!shared_->requestHandler) {
      response = HttpResponse::Error(404, "not_found", "no such route");
    } else {
      try {
        response = shared_->requestHandler(plain);
      } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("http handler threw target=") + path + " what=" + e.what());
        response = HttpResponse::Error(500, "internal", "internal error");
      }
    }
    // stopping is read after the handler has run, so a Stop during it still ends the connection
    // with this reply.
    Reply(response, request.version(), request.keep_alive() && !shared_->stopping);
  }

  // respond may be called from another thread, so it goes through the connection's loop before
  // touching stream_. It owns the session, which has no read or write pending meanwhile.
  void Answer(const HttpRequest& request, unsigned version, bool keepAlive) {
    auto respond = [self = shared_from_this(), version, keepAlive](HttpResponse response) {
      asio::dispatch(self->stream_.get_executor(), [self, version, keepAlive, response = std::move(response)] {
        self->Reply(response, version, keepAlive && !self->shared_->stopping);
      });
    };
    try {
      (*asyncHandler_)(request, std::move(respond));
    } catch (const std::exception& e) {
      engine::Debug::LogError(std::string("http handler threw target=") + request.target + " what=" + e.what());
      Reply(HttpResponse::Error(500, "internal", "internal error"), version, false);
    }
  }

  // Every refusal is logged with its reason, at info: the operator's business.
  void Refuse(int status, std::string_view code, std::string_view message, unsigned version) {
    engine::Debug::Write(engine::LogSeverity::Info, "http refused remote=" + RemoteAddress() + " status=" +
                                                        std::to_string(status) + " reason=\"" + std::string(message) + "\"");
    // Not kept alive: after a failed read, where the next request starts in the stream is not
    // known.
    Reply(HttpResponse::Error(status, code, message), version, false);
  }

  // Read from the socket once: a connection's peer does not change.
  std::string RemoteAddress() {
    if (!remoteAddress_.empty()) return remoteAddress_;
    beast::error_code ec;
    auto endpoint = stream_.socket().remote_endpoint(ec);
    if (ec) return {};
    remoteAddress_ = endpoint.address().to_string();
    return remoteAddress_;
  }

  // message is shared because async_write only refers to it; the completion handler's copy keeps
  // it until the write is over.
  void Reply(const HttpResponse& response, unsigned version, bool keepAlive) {
    auto message = std::make_shared<http::response<http::string_body>>(ToBeast(response, version, keepAlive));
    stream_.expires_after(shared_->options.idleTimeout);
    http::async_write(stream_, *message,
                      [self = shared_from_this(), message, keepAlive](beast::error_code ec, std::size_t) {
                        if (ec) return;
                        // Closing only the sending side lets the peer read the whole reply; the
                        // socket itself closes once the session goes.
                        if (!keepAlive) {
                          beast::error_code ignored;
                          self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                          return;
                        }
                        self->DoRead();
                      });
  }

  beast::tcp_stream stream_;
  std::string remoteAddress_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::shared_ptr<ServerShared> shared_;
  std::shared_ptr<const HttpServer::AsyncRequestHandler> asyncHandler_;
};

}  // namespace

struct HttpServer::Impl {
  explicit Impl(HttpServerOptions options)
      : loops(options.threads), shared(std::make_shared<ServerShared>()) {
    shared->options = std::move(options);
  }

  // Accepted connections are dealt to the loops in turn; each stays on its own.
  void DoAccept() {
    // One accept is pending at a time, and its handler starts the next. The handlers hold a bare
    // this, so the loops must have stopped before Impl is destroyed; the destructor's Stop sees to
    // that.
    acceptor->async_accept(loops.Next(), [this](beast::error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
      if (ec) {
        // Out of descriptors, say: wait a little instead of spinning.
        engine::Debug::LogWarning("http accept failed error=" + ec.message());
        retry->expires_after(std::chrono::milliseconds(50));
        retry->async_wait([this](beast::error_code wec) {
          if (!wec) DoAccept();
        });
        return;
      }
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<HttpSession>(std::move(socket), shared, asyncHandler)->Run();
      DoAccept();
    });
  }

  IoLoopPool loops;
  std::shared_ptr<ServerShared> shared;
  std::shared_ptr<const HttpServer::AsyncRequestHandler> asyncHandler;
  std::optional<tcp::acceptor> acceptor;
  std::optional<asio::steady_timer> retry;
  std::uint16_t port = 0;
  bool started = false;
};

HttpServer::HttpServer(HttpServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

HttpServer::~HttpServer() { Stop(std::chrono::milliseconds(500)); }

void HttpServer::SetRequestHandler(RequestHandler handler) { impl_->shared->requestHandler = std::move(handler); }

void HttpServer::SetAsyncRequestHandler(AsyncRequestHandler handler) {
  // Shared and const, so the sessions use one copy of the function; a connection takes the pointer
  // when it is accepted or adopted.
  impl_->asyncHandler = std::make_shared<const AsyncRequestHandler>(std::move(handler));
}

void HttpServer::Post(std::function<void()> task) { asio::post(impl_->loops.Here(), std::move(task)); }

void HttpServer::PostAfterAll(std::function<void()> task) {
  struct Countdown {
    Countdown(int n, std::function<void()> t) : left(n), task(std::move(t)) {}
    std::atomic<int> left;
    std::function<void()> task;
  };
  const int loops = impl_->loops.Size();
  auto countdown = std::make_shared<Countdown>(loops, std::move(task));
  for (int i = 0; i < loops; ++i) {
    asio::post(impl_->loops.Loop(i), [countdown] {
      // With 3 loops fetch_sub returns 3, 2 and 1, and the loop that gets 1 is the last and runs
      // task. acq_rel lets it see what the earlier handlers on the other loops wrote.
      if (countdown->left.fetch_sub(1, std::memory_order_acq_rel) == 1) countdown->task();
    });
  }
}

void HttpServer::Adopt(int fd, std::string remoteAddress) {
  asio::io_context& loop = impl_->loops.Next();
  asio::post(loop, [this, &loop, fd, remote = std::move(remoteAddress)]() mutable {
    // A stream socket of another family: only its reads and writes are used.
    tcp::socket socket(loop);
    beast::error_code ec;
    socket.assign(tcp::v4(), fd, ec);
    // After a failed assign the socket does not own fd, so it is closed by hand; otherwise closing
    // the socket closes it.
    if (ec || impl_->shared->stopping) {
      if (!ec) socket.close(ec);
      else ::close(fd);
      return;
    }
    std::make_shared<HttpSession>(std::move(socket), impl_->shared, impl_->asyncHandler, std::move(remote))->Run();
  });
}

void HttpServer::SetWebSocketHandler(const std::string& path, std::shared_ptr<WebSocketHandler> handler) {
  impl_->shared->webSocketHandlers[path] = std::move(handler);
}

bool HttpServer::Start(std::string* error) {
  if (impl_->started) return true;
  const auto& options = impl_->shared->options;
  beast::error_code ec;
  auto address = asio::ip::make_address(options.address, ec);
  if (ec) {
    if (error) *error = "bad address " + options.address;
    return false;
  }
  tcp::endpoint endpoint(address, options.port);
  impl_->acceptor.emplace(impl_->loops.Loop(0));
  impl_->retry.emplace(impl_->acceptor->get_executor());
  auto& acceptor = *impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  // Steps after a failure are skipped, so ec still holds the first error for the message below.
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(options.listenBacklog, ec);
  if (ec) {
    if (error) *error = "cannot listen on " + options.address + ":" + std::to_string(options.port) + ": " + ec.message();
    impl_->acceptor.reset();
    return false;
  }
  // Asked from the socket because port 0 lets the system choose; Port gives 0 until then.
  impl_->port = acceptor.local_endpoint().port();
  impl_->shared->stopping = false;
  impl_->DoAccept();
  impl_->loops.Start();
  impl_->started = true;
  return true;
}

void HttpServer::Stop(std::chrono::milliseconds grace) {
  if (!impl_->started) return;
  impl_->started = false;
  // Raised first: from here on upgrades are refused and replies end their connections while the
  // rest winds down.
  impl_->shared->stopping = true;
  // The acceptor is used on its loop's thread, so it is closed there; cancelling retry ends a wait
  // after a failed accept.
  asio::post(impl_->acceptor->get_executor(), [this] {
    beast::error_code ignored;
    impl_->acceptor->close(ignored);
    impl_->retry->cancel();
  });
  std::vector<std::shared_ptr<WebSocketConnection>> open;
  {
    std::lock_guard lock(impl_->shared->mutex);
    for (auto& [id, weak] : impl_->shared->sessions) {
      // Close is called after the lock is released, so it may take the mutex itself; a weak_ptr
      // that no longer locks is a session already going away.
      if (auto s = weak.lock()) open.push_back(std::move(s));
    }
  }
  for (auto& s : open) s->Close();
  // These references would keep the sessions alive during the wait below.
  open.clear();
  {
    std::unique_lock lock(impl_->shared->mutex);
    impl_->shared->sessionsGone.wait_for(lock, grace, [&] { return impl_->shared->sessions.empty(); });
  }
  // The accept handlers use acceptor and retry, so the loops end before both are reset.
  impl_->loops.Stop();
  impl_->acceptor.reset();
  impl_->retry.reset();
}

std::uint16_t HttpServer::Port() const { return impl_->port; }

HttpServerStats HttpServer::Stats() const {
  // Counters are read one after another while the loops may be running, so the numbers can be
  // slightly apart; the session map needs the lock.
  const auto& s = *impl_->shared;
  HttpServerStats out;
  out.httpRequests = s.httpRequests.load();
  out.webSocketOpened = s.webSocketOpened.load();
  {
    std::lock_guard lock(impl_->shared->mutex);
    out.webSocketOpen = s.sessions.size();
  }
  out.framesIn = s.framesIn.load();
  out.framesOut = s.framesOut.load();
  out.bytesIn = s.bytesIn.load();
  out.bytesOut = s.bytesOut.load();
  out.connectionsOpen = s.connectionsOpen.load();
  out.webSocketRefused = s.webSocketRefused.load();
  out.webSocketDropped = s.webSocketDropped.load();
  return out;
}

}  // namespace net
