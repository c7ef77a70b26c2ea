/*
 * Runs HTTP requests over Boost.Beast on a shared io_context. Send splits the address on the
 * caller's thread, builds an Exchange over a plain or a TLS stream and posts its start. The
 * exchange takes a parked connection, or resolves, connects and (over TLS) handshakes; then it
 * writes, reads and hands the result to Deliver. Impl holds the parked connections and the TLS
 * context under one mutex. It is shared with the running exchanges, so it can outlive the
 * HttpClient, and its alive flag is what silences their callbacks.
 */
#include "platform/net/HttpClient.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <atomic>
#include <deque>
#include <mutex>

#include "platform/engine/core/Dispatcher.h"
#include "platform/net/IoThread.h"
#include "platform/net/TlsClientContext.h"

namespace net {

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

namespace {

struct ParsedUrl {
  bool secure = false;
  std::string host;
  std::string port = "80";
  std::string target = "/";
};

// With the scheme off, "host:8443/a?b=1" is cut into host "host", port "8443" and target "/a?b=1".
// Without a port or a path the defaults stay: 80 or 443, and "/". When it returns false, out may
// be half filled and only error counts.
bool ParseUrl(const std::string& url, ParsedUrl* out, std::string* error) {
  std::string_view kScheme = "http://";
  if (url.rfind("https://", 0) == 0) {
    kScheme = "https://";
    out->secure = true;
    out->port = "443";
  } else if (url.rfind(kScheme, 0) != 0) {
    *error = "only http:// and https:// addresses are supported";
    return false;
  }
  // A space or a line break would end the request line early and let the
  // rest of the address be read as headers or another request.
  for (unsigned char c : url) {
    // The loop reads unsigned char because a signed one would make bytes from 0x80 up negative,
    // and they would be refused here.
    if (c <= ' ' || c == 0x7f) {
      *error = "address holds a space or a control character";
      return false;
    }
  }
  std::string_view rest = std::string_view(url).substr(kScheme.size());
  const size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  if (slash != std::string_view::npos) out->target = std::string(rest.substr(slash));
  const size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos) {
    out->host = std::string(authority.substr(0, colon));
    out->port = std::string(authority.substr(colon + 1));
  } else {
    out->host = std::string(authority);
  }
  if (out->host.empty()) {
    *error = "address has no host";
    return false;
  }
  return true;
}

}  // namespace

struct HttpClient::Impl : std::enable_shared_from_this<HttpClient::Impl> {
  Impl(IoThread& io, engine::Dispatcher* d, HttpClientOptions o)
      : context(io.Context()), dispatcher(d), options(o), alive(std::make_shared<std::atomic<bool>>(true)) {}

  asio::io_context& context;
  engine::Dispatcher* dispatcher;
  HttpClientOptions options;
  // Held by shared_ptr so that a posted callback can still test it after Impl is gone.
  std::shared_ptr<std::atomic<bool>> alive;
  std::mutex mutex;
  template <class Stream>
  using Pool = std::map<std::string, std::deque<std::unique_ptr<Stream>>>;  // "host:port" -> streams
  Pool<PlainStream> idle;
  Pool<TlsStream> idleTls;
  std::shared_ptr<asio::ssl::context> tls;  // made by the first https request

  template <class Stream>
  Pool<Stream>& IdleOf() {
    if constexpr (std::is_same_v<Stream, TlsStream>) return idleTls;
    else return idle;
  }

  template <class Stream>
  std::unique_ptr<Stream> TakeIdle(const std::string& key) {
    std::lock_guard lock(mutex);
    auto& pool = IdleOf<Stream>();
    auto it = pool.find(key);
    if (it == pool.end() || it->second.empty()) return nullptr;
    // Takes the stream parked last: it has idled least and is the least likely to have been closed
    // by the server.
    auto stream = std::move(it->second.back());
    it->second.pop_back();
    return stream;
  }

  template <class Stream>
  void PutIdle(const std::string& key, std::unique_ptr<Stream> stream) {
    std::lock_guard lock(mutex);
    auto& list = IdleOf<Stream>()[key];
    // Over the limit the stream is not moved into the list and closes when the parameter goes
    // away.
    if (list.size() < options.maxIdlePerHost) list.push_back(std::move(stream));
  }

  // With a dispatcher the flag is tested when the posted task runs, not when it is queued, so a
  // client destroyed in between still drops the callback.
  void Deliver(const Callback& callback, HttpClientResult result) {
    if (!callback) return;
    if (dispatcher) {
      dispatcher->Post([callback, result = std::move(result), alive = alive] {
        if (*alive) callback(result);
      });
    } else if (*alive) {
      callback(result);
    }
  }
};

namespace {

// One request from start to answer; reuses an idle connection when there is
// one and retries once on a fresh connection if the reused one was closed.
// Over TLS the server's certificate must be trusted and name the host.
template <class Stream>
class Exchange : public std::enable_shared_from_this<Exchange<Stream>> {
  static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;
  using std::enable_shared_from_this<Exchange<Stream>>::shared_from_this;

 public:
  // key_ reads url_ and resolver_ reads client_, so these members must stay declared in this
  // order.
  Exchange(std::shared_ptr<HttpClient::Impl> client, ParsedUrl url, HttpClientRequest request,
           HttpClient::Callback callback)
      : client_(std::move(client)),
        url_(std::move(url)),
        key_(url_.host + ":" + url_.port),
        callback_(std::move(callback)),
        resolver_(asio::make_strand(client_->context)) {
    request_.method_string(request.method);
    request_.target(url_.target);
    request_.version(11);
    request_.set(http::field::host, url_.host);
    request_.set(http::field::user_agent, "truco");
    // Set after the defaults, so a caller's Host or User-Agent replaces them.
    for (const auto& [name, value] : request.headers) request_.set(name, value);
    request_.body() = std::move(request.body);
    // An empty POST still gets a Content-Length of 0, while an empty GET carries none.
    if (!request_.body().empty() || request.method == "POST") request_.prepare_payload();
    request_.keep_alive(true);
  }

  void Start() {
    if (auto stream = client_->template TakeIdle<Stream>(key_)) {
      stream_ = std::move(stream);
      reused_ = true;
      return DoWrite();
    }
    Connect();
  }

 private:
  // Starts with a new stream, for a first attempt and for the retry alike; clearing reused_ is
  // what limits RetryOrFail to one retry.
  void Connect() {
    reused_ = false;
    if constexpr (kTls) {
      stream_ = std::make_unique<Stream>(asio::make_strand(client_->context), *client_->tls);
      if (!TlsClientContext::Prepare(stream_->native_handle(), url_.host)) return Fail("cannot set up TLS for " + url_.host);
    } else {
      stream_ = std::make_unique<Stream>(asio::make_strand(client_->context));
    }
    resolver_.async_resolve(url_.host, url_.port, beast::bind_front_handler(&Exchange<Stream>::OnResolve, shared_from_this()));
  }

  void OnResolve(beast::error_code ec, tcp::resolver::results_type results) {
    if (ec) return Fail("cannot resolve " + url_.host + ": " + ec.message());
    // This deadline spans the connect and, over TLS, the handshake, since OnConnect sets no new
    // one.
    beast::get_lowest_layer(*stream_).expires_after(client_->options.timeout);
    beast::get_lowest_layer(*stream_).async_connect(results,
                                                    beast::bind_front_handler(&Exchange<Stream>::OnConnect, shared_from_this()));
  }

  void OnConnect(beast::error_code ec, tcp::endpoint) {
    if (ec) return Fail("cannot connect to " + key_ + ": " + ec.message());
    if constexpr (kTls) {
      stream_->async_handshake(asio::ssl::stream_base::client,
                               beast::bind_front_handler(&Exchange<Stream>::OnHandshake, shared_from_this()));
    } else {
      DoWrite();
    }
  }

  void OnHandshake(beast::error_code ec) {
    if constexpr (kTls) {
      if (ec) return Fail(TlsClientContext::Describe(stream_->native_handle(), ec.message()) + " (" + key_ + ")");
    }
    DoWrite();
  }

  // Reused and fresh connections meet here; the new deadline covers writing the request and
  // reading the answer.
  void DoWrite() {
    beast::get_lowest_layer(*stream_).expires_after(client_->options.timeout);
    http::async_write(*stream_, request_, beast::bind_front_handler(&Exchange<Stream>::OnWrite, shared_from_this()));
  }

  void OnWrite(beast::error_code ec, std::size_t) {
    if (ec) return RetryOrFail(ec);
    parser_.emplace();
    parser_->body_limit(client_->options.maxResponseBytes);
    http::async_read(*stream_, buffer_, *parser_, beast::bind_front_handler(&Exchange<Stream>::OnRead, shared_from_this()));
  }

  void OnRead(beast::error_code ec, std::size_t) {
    if (ec) return RetryOrFail(ec);
    auto response = parser_->release();
    HttpClientResult result;
    result.transportOk = true;
    result.status = static_cast<int>(response.result_int());
    result.body = std::move(response.body());
    // A connection is parked only if the answer allows keep-alive, and without a deadline: DoWrite
    // sets a new one when it is taken again. PutIdle comes before Deliver, so a request sent from
    // the callback can reuse it.
    if (response.keep_alive()) {
      beast::get_lowest_layer(*stream_).expires_never();
      client_->PutIdle(key_, std::move(stream_));
    }
    client_->Deliver(callback_, std::move(result));
  }

  // Resending works because the write leaves request_ whole. A timeout is not retried, as the
  // caller has already waited the full limit. Bytes left from the dead connection must go before
  // the new answer is read.
  void RetryOrFail(beast::error_code ec) {
    // A kept connection the server has closed meanwhile: try once afresh.
    if (reused_ && ec != beast::error::timeout) {
      buffer_.clear();
      return Connect();
    }
    Fail(ec == beast::error::timeout ? "request timed out" : ec.message());
  }

  void Fail(std::string why) {
    HttpClientResult result;
    result.error = std::move(why);
    client_->Deliver(callback_, std::move(result));
  }

  std::shared_ptr<HttpClient::Impl> client_;
  ParsedUrl url_;
  std::string key_;
  HttpClient::Callback callback_;
  tcp::resolver resolver_;
  std::unique_ptr<Stream> stream_;
  bool reused_ = false;
  http::request<http::string_body> request_;
  beast::flat_buffer buffer_;
  std::optional<http::response_parser<http::string_body>> parser_;
};

}  // namespace

HttpClient::HttpClient(IoThread& io, engine::Dispatcher* dispatcher, HttpClientOptions options)
    : impl_(std::make_shared<Impl>(io, dispatcher, options)) {}

// alive goes false first. Exchanges still running keep Impl and may touch the pools from the I/O
// thread, hence the lock; clearing the maps closes the parked connections.
HttpClient::~HttpClient() {
  *impl_->alive = false;
  std::lock_guard lock(impl_->mutex);
  impl_->idle.clear();
  impl_->idleTls.clear();
}

void HttpClient::Send(HttpClientRequest request, Callback callback) {
  ParsedUrl url;
  std::string error;
  // Without a dispatcher this failure reaches the callback before Send returns, on the caller's
  // thread.
  if (!ParseUrl(request.url, &url, &error)) {
    HttpClientResult result;
    result.error = error;
    impl_->Deliver(callback, std::move(result));
    return;
  }
  if (!url.secure) {
    auto exchange = std::make_shared<Exchange<PlainStream>>(impl_, std::move(url), std::move(request), std::move(callback));
    // The lambda owns the exchange until Start runs; after that the pending Asio handlers do.
    asio::post(impl_->context, [exchange] { exchange->Start(); });
    return;
  }
  {
    // Two threads sending their first https request at once must not both make the context. When
    // Get fails tls stays null, so a later request tries again.
    std::lock_guard lock(impl_->mutex);
    if (!impl_->tls) impl_->tls = TlsClientContext::Get(&error);
  }
  if (!impl_->tls) {
    HttpClientResult result;
    result.error = error;
    impl_->Deliver(callback, std::move(result));
    return;
  }
  auto exchange = std::make_shared<Exchange<TlsStream>>(impl_, std::move(url), std::move(request), std::move(callback));
  asio::post(impl_->context, [exchange] { exchange->Start(); });
}

}  // namespace net
