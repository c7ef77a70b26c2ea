/*
 * Runs a WebSocket connection as a chain of asynchronous steps on one strand: resolve, connect,
 * TLS for wss, the WebSocket handshake, then a read loop beside a write queue. Connect parses the
 * URL and builds the stream before starting the chain; Send, Close and Abort post to the strand,
 * which keeps the connection state in sequence without a lock. The handlers have a mutex, because
 * the destructor clears them from outside the strand. Finish reports the end, once.
 */
#include "platform/net/WebSocketClient.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <mutex>

#include "platform/engine/core/Debug.h"
#include "platform/net/TlsClientContext.h"

namespace net {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

struct WebSocketClient::Impl : std::enable_shared_from_this<WebSocketClient::Impl> {
  Impl(IoThread& io, WebSocketClientOptions o, Handlers h)
      : options(std::move(o)),
        handlers(std::move(h)),
        strand(asio::make_strand(io.Context())),
        resolver(strand) {}

  // The shared_ptr lets one text be queued on several clients without a copy.
  struct Outgoing {
    std::shared_ptr<const std::string> data;
    bool binary = false;
  };

  WebSocketClientOptions options;
  std::mutex handlerMutex;  // held while a handler runs; cleared on destruction
  Handlers handlers;
  asio::strand<asio::io_context::executor_type> strand;
  tcp::resolver resolver;
  // One of the two, made by Connect from the address's scheme.
  std::unique_ptr<websocket::stream<beast::tcp_stream>> plain;
  std::unique_ptr<websocket::stream<beast::ssl_stream<beast::tcp_stream>>> secure;
  std::shared_ptr<asio::ssl::context> tls;

  // f is compiled for both stream types, so it takes the stream as auto&. One of the two must
  // exist before the call.
  template <class F>
  decltype(auto) With(F&& f) {
    if (secure) return f(*secure);
    return f(*plain);
  }
  beast::tcp_stream& Lowest() {
    if (secure) return beast::get_lowest_layer(*secure);
    return beast::get_lowest_layer(*plain);
  }
  beast::flat_buffer buffer;
  std::string host, port, path;
  std::deque<Outgoing> queue;
  bool writing = false;
  bool open = false;
  // Set by Close and Abort. Later messages are refused, but after Close the queued ones still go
  // out first.
  bool closeRequested = false;
  bool closing = false;
  bool finished = false;
  bool started = false;

  void NotifyOpen() {
    std::lock_guard lock(handlerMutex);
    if (handlers.onOpen) handlers.onOpen();
  }
  void NotifyMessage(std::string_view data, bool binary) {
    std::lock_guard lock(handlerMutex);
    if (handlers.onMessage) handlers.onMessage(data, binary);
  }
  void Finish(const std::string& reason) {
    // Several operations can fail over the same lost connection; the first gives the reason and
    // the rest stop here.
    if (finished) return;
    finished = true;
    open = false;
    queue.clear();
    std::lock_guard lock(handlerMutex);
    if (handlers.onClose) handlers.onClose(reason);
  }

  void Start() {
    beast::error_code ec;
    auto address = asio::ip::make_address(host, ec);
    // A literal IP needs no lookup, so it is wrapped as a one-entry result and takes the same
    // path.
    if (!ec) {
      tcp::resolver::results_type results =
          tcp::resolver::results_type::create(tcp::endpoint(address, static_cast<unsigned short>(std::stoi(port))), host, port);
      DoConnect(results);
      return;
    }
    resolver.async_resolve(host, port, [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type results) {
      if (ec) return self->Finish("resolve failed: " + ec.message());
      self->DoConnect(results);
    });
  }

  void DoConnect(const tcp::resolver::results_type& results) {
    auto& layer = Lowest();
    if (!options.localAddress.empty()) {
      beast::error_code ec;
      auto local = asio::ip::make_address(options.localAddress, ec);
      if (ec) return Finish("bad local address " + options.localAddress);
      layer.socket().open(local.is_v6() ? tcp::v6() : tcp::v4(), ec);
      if (!ec) layer.socket().bind(tcp::endpoint(local, 0), ec);
      if (ec) return Finish("cannot bind " + options.localAddress + ": " + ec.message());
      layer.expires_after(options.connectTimeout);
      // Connecting through the whole list would reopen the socket for each candidate and lose the
      // bind, so just the first result is tried.
      layer.socket().async_connect(*results.begin(), [self = shared_from_this()](beast::error_code ec) {
        self->OnConnect(ec);
      });
      return;
    }
    layer.expires_after(options.connectTimeout);
    layer.async_connect(results, [self = shared_from_this()](beast::error_code ec, const tcp::endpoint&) {
      self->OnConnect(ec);
    });
  }

  void OnConnect(beast::error_code ec) {
    if (ec) return Finish("connect failed: " + ec.message());
    // Close came before the connection was up, so it ends here with an empty reason.
    if (closeRequested) return Finish("");
    beast::error_code ignored;
    Lowest().socket().set_option(tcp::no_delay(true), ignored);
    if (!secure) return WebSocketHandshake();
    if (!TlsClientContext::Prepare(secure->next_layer().native_handle(), host)) return Finish("cannot set up TLS for " + host);
    // The limit starts afresh: the TLS and WebSocket handshakes each get the full connectTimeout,
    // so 5 s allows up to 10 s for the two.
    Lowest().expires_after(options.connectTimeout);
    secure->next_layer().async_handshake(asio::ssl::stream_base::client, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->Finish(TlsClientContext::Describe(self->secure->next_layer().native_handle(), ec.message()));
      self->WebSocketHandshake();
    });
  }

  void WebSocketHandshake() {
    // The WebSocket stream has timers of its own; a deadline left on the TCP stream would later
    // cut the open connection.
    Lowest().expires_never();
    websocket::stream_base::timeout timeout = websocket::stream_base::timeout::suggested(beast::role_type::client);
    timeout.handshake_timeout = options.connectTimeout;
    // The suggested client settings have no idle limit. With one set, pings keep a quiet but live
    // connection open, and a silent peer makes the pending read fail.
    if (options.idleTimeout.count() > 0) {
      timeout.idle_timeout = options.idleTimeout;
      timeout.keep_alive_pings = true;
    }
    With([&](auto& ws) {
      ws.set_option(timeout);
      ws.read_message_max(options.maxMessageBytes);
      ws.async_handshake(host + ":" + port, path, [self = shared_from_this()](beast::error_code ec) {
        self->OnHandshake(ec);
      });
    });
  }

  void OnHandshake(beast::error_code ec) {
    if (ec) return Finish("handshake failed: " + ec.message());
    open = true;
    NotifyOpen();
    DoRead();
    // Messages sent before the connection opened are waiting in the queue. If Close was called
    // too, DoWrite sends them first and then closes.
    if (!queue.empty() && !writing) DoWrite();
    else if (closeRequested) DoClose();
  }

  void DoRead() {
    With([&](auto& ws) {
      ws.async_read(buffer, [self = shared_from_this(), &ws](beast::error_code ec, std::size_t) {
        if (ec) {
          if (ec == websocket::error::closed) return self->Finish("");
          return self->Finish(ec.message());
        }
        auto data = self->buffer.cdata();
        // The view points into buffer, which is emptied right after, so a handler must copy what
        // it wants to keep.
        self->NotifyMessage(std::string_view(static_cast<const char*>(data.data()), data.size()), ws.got_binary());
        self->buffer.consume(self->buffer.size());
        self->DoRead();
      });
    });
  }

  void Enqueue(Outgoing message) {
    if (finished || closeRequested) return;
    queue.push_back(std::move(message));
    if (open && !writing) DoWrite();
  }

  void DoWrite() {
    if (queue.empty()) {
      writing = false;
      if (closeRequested) DoClose();
      return;
    }
    // Beast allows one write at a time. While this is true, Enqueue just adds to the queue, and
    // DoWrite reaches the new message in turn.
    writing = true;
    With([&](auto& ws) {
      ws.binary(queue.front().binary);
      ws.async_write(asio::buffer(*queue.front().data), [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) {
          self->writing = false;
          self->Cut();
          return;
        }
        if (!self->queue.empty()) self->queue.pop_front();
        self->DoWrite();
      });
    });
  }

  void DoClose() {
    if (closing || finished || !open) return;
    closing = true;
    With([&](auto& ws) {
      // Success needs nothing here: the pending read ends with the close and calls Finish.
      ws.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code ec) {
        if (ec) self->Cut();
      });
    });
  }

  void Cut() {
    beast::error_code ignored;
    resolver.cancel();
    if (!plain && !secure) return Finish("aborted");
    auto& socket = Lowest().socket();
    // A reset rather than a FIN: the peer sees the connection vanish.
    socket.set_option(asio::socket_base::linger(true, 0), ignored);
    socket.close(ignored);
    // On an open connection, closing the socket makes the pending read fail, and that calls Finish
    // with its reason. Before then there is no read to do so.
    if (!open) Finish("aborted");
  }
};

WebSocketClient::WebSocketClient(IoThread& io, WebSocketClientOptions options, Handlers handlers)
    : impl_(std::make_shared<Impl>(io, std::move(options), std::move(handlers))) {}

WebSocketClient::~WebSocketClient() {
  {
    // Waits for a running handler to return; after the clearing none is called again. A handler
    // must not destroy the client itself, as it would wait for its own lock.
    std::lock_guard lock(impl_->handlerMutex);
    impl_->handlers = Handlers{};
  }
  Abort();
}

// True means the attempt has begun; its result comes through onOpen or onClose. started is set
// near the end, so a call that failed on the URL or the CA file can be repeated.
bool WebSocketClient::Connect(const std::string& url) {
  const bool secure = url.rfind("wss://", 0) == 0;
  const std::string_view scheme = secure ? "wss://" : "ws://";
  if (url.rfind(scheme, 0) != 0 || impl_->started) return false;
  std::string rest = url.substr(scheme.size());
  size_t slash = rest.find('/');
  std::string hostPort = rest.substr(0, slash);
  impl_->path = slash == std::string::npos ? "/" : rest.substr(slash);
  size_t colon = hostPort.rfind(':');
  if (colon == std::string::npos) {
    impl_->host = hostPort;
    impl_->port = secure ? "443" : "80";
  } else {
    impl_->host = hostPort.substr(0, colon);
    impl_->port = hostPort.substr(colon + 1);
  }
  // With one to five digits guaranteed, std::stoi in Start cannot throw.
  if (impl_->host.empty() || impl_->port.empty() ||
      impl_->port.find_first_not_of("0123456789") != std::string::npos || impl_->port.size() > 5)
    return false;
  if (secure) {
    std::string error;
    // Kept in Impl, since TlsSettings drops its own reference when the CA file changes.
    impl_->tls = TlsClientContext::Get(&error);
    if (!impl_->tls) {
      engine::Debug::LogWarning("wss: " + error);
      return false;
    }
    impl_->secure = std::make_unique<websocket::stream<beast::ssl_stream<beast::tcp_stream>>>(impl_->strand, *impl_->tls);
  } else {
    impl_->plain = std::make_unique<websocket::stream<beast::tcp_stream>>(impl_->strand);
  }
  impl_->started = true;
  asio::dispatch(impl_->strand, [impl = impl_] { impl->Start(); });
  return true;
}

void WebSocketClient::Send(std::string text) { Send(std::make_shared<const std::string>(std::move(text))); }

void WebSocketClient::Send(std::shared_ptr<const std::string> text) {
  asio::post(impl_->strand, [impl = impl_, t = std::move(text)]() mutable { impl->Enqueue({std::move(t), false}); });
}

void WebSocketClient::SendBinary(std::string data) {
  asio::post(impl_->strand, [impl = impl_, d = std::make_shared<const std::string>(std::move(data))]() mutable {
    impl->Enqueue({std::move(d), true});
  });
}

void WebSocketClient::Close() {
  asio::post(impl_->strand, [impl = impl_] {
    if (impl->closeRequested || impl->finished) return;
    impl->closeRequested = true;
    // Otherwise the flag takes effect later: in DoWrite once the queue is empty, or in OnConnect
    // or OnHandshake if the connection is not up yet.
    if (impl->open && !impl->writing) impl->DoClose();
  });
}

void WebSocketClient::Abort() {
  asio::post(impl_->strand, [impl = impl_] {
    impl->closeRequested = true;
    impl->Cut();
  });
}

}  // namespace net
