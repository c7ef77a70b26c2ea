/*
 * Relays decrypted bytes between TLS clients and the HTTP server through Unix socket pairs. Start
 * loads the certificate, binds and queues the first accept; DoAccept makes a TlsPipe per
 * connection, which does the handshake, gives the server one end of a pair and copies both ways. A
 * pipe lives through the shared_ptr in its pending handlers, and its sockets and timer share one
 * strand, so its state needs no lock.
 */
#include "platform/net/TlsTerminator.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <optional>

#include "platform/engine/core/Debug.h"
#include "platform/net/HttpServer.h"
#include "platform/net/IoThread.h"

namespace net {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// One TLS connection and the plain socket that carries it to the server.
class TlsPipe : public std::enable_shared_from_this<TlsPipe> {
 public:
  TlsPipe(tcp::socket&& socket, ssl::context& context, HttpServer& server, std::chrono::milliseconds timeout,
          std::atomic<std::uint64_t>& failed)
      : tls_(std::move(socket), context),
        plain_(tls_.get_executor()),
        timer_(tls_.get_executor()),
        server_(server),
        timeout_(timeout),
        failed_(failed) {}

  void Run() {
    error_code ec;
    const auto endpoint = tls_.lowest_layer().remote_endpoint(ec);
    remote_ = ec ? std::string() : endpoint.address().to_string();
    tls_.lowest_layer().set_option(tcp::no_delay(true), ec);
    timer_.expires_after(timeout_);
    // Cancelling cannot recall a handler that is already queued, so handshaken_ is checked too. A
    // timeout closes the socket, which makes the pending handshake fail and reach OnHandshake,
    // where it is counted.
    timer_.async_wait([self = shared_from_this()](error_code wec) {
      if (!wec && !self->handshaken_) self->Close();
    });
    tls_.async_handshake(ssl::stream_base::server, [self = shared_from_this()](error_code hec) { self->OnHandshake(hec); });
  }

 private:
  void OnHandshake(error_code ec) {
    // Set on failure as well: it says that the handshake has ended, not that it succeeded.
    handshaken_ = true;
    timer_.cancel();
    if (ec) {
      failed_.fetch_add(1, std::memory_order_relaxed);
      engine::Debug::Write(engine::LogSeverity::Info,
                           "tls handshake refused remote=" + remote_ + " reason=\"" + ec.message() + "\"");
      return Close();
    }
    int pair[2];
    // One end stays here as plain_, the other goes to the server. SOCK_CLOEXEC keeps both from
    // being inherited by a program started with exec.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
      engine::Debug::LogWarning("tls cannot make a socket pair: out of descriptors?");
      return Close();
    }
    plain_.assign(asio::local::stream_protocol(), pair[0], ec);
    // plain_ owns pair[0] only once assign succeeds, so a failure closes both descriptors by hand.
    if (ec) {
      ::close(pair[0]);
      ::close(pair[1]);
      return Close();
    }
    // This class no longer closes pair[1] after this call. The pair itself carries no client
    // address, so remote_ goes along.
    server_.Adopt(pair[1], remote_);
    ReadTls();
    ReadPlain();
  }

  // Client to server.
  void ReadTls() {
    // The next read waits for the whole write, because both use in_. This also holds a fast client
    // to the server's pace.
    tls_.async_read_some(asio::buffer(in_), [self = shared_from_this()](error_code ec, std::size_t n) {
      // The client's end is passed on as a half-close: the server sees its input finish but can
      // still answer through ReadPlain.
      if (ec) {
        error_code ignored;
        self->plain_.shutdown(asio::socket_base::shutdown_send, ignored);
        return self->Done();
      }
      asio::async_write(self->plain_, asio::buffer(self->in_.data(), n), [self](error_code wec, std::size_t) {
        if (wec) return self->Close();
        self->ReadTls();
      });
    });
  }

  // Server to client.
  void ReadPlain() {
    plain_.async_read_some(asio::buffer(out_), [self = shared_from_this()](error_code ec, std::size_t n) {
      if (ec) return self->Close();  // the server ended the connection
      asio::async_write(self->tls_, asio::buffer(self->out_.data(), n), [self](error_code wec, std::size_t) {
        if (wec) return self->Close();
        self->ReadPlain();
      });
    });
  }

  void Done() {
    // The client's side has ended: the server may still answer, and its end
    // of the pair closes the rest.
    if (++halves_ >= 2) Close();
  }

  // Can run more than once, for instance when both directions fail, so errors from closed sockets
  // are ignored. Closing ends the pending operations, whose handlers then let go of the pipe.
  void Close() {
    error_code ignored;
    timer_.cancel();
    tls_.lowest_layer().shutdown(tcp::socket::shutdown_both, ignored);
    tls_.lowest_layer().close(ignored);
    plain_.close(ignored);
  }

  // Declared first, because plain_ and timer_ take their executor from it.
  ssl::stream<tcp::socket> tls_;
  asio::local::stream_protocol::socket plain_;
  asio::steady_timer timer_;
  HttpServer& server_;
  std::chrono::milliseconds timeout_;
  std::atomic<std::uint64_t>& failed_;
  std::string remote_;
  bool handshaken_ = false;
  int halves_ = 0;
  // Room messages are small; a larger one passes in several pieces.
  std::array<char, 8 * 1024> in_{};
  std::array<char, 8 * 1024> out_{};
};

}  // namespace

struct TlsTerminator::Impl {
  Impl(HttpServer& s, TlsTerminatorOptions o)
      : server(s), options(std::move(o)), io(options.threads), context(ssl::context::tls_server) {}

  void DoAccept() {
    // Each socket gets a strand of its own: connections can run on different threads while the
    // handlers of one stay in sequence.
    acceptor->async_accept(asio::make_strand(io.Context()), [this](error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
      if (!ec) std::make_shared<TlsPipe>(std::move(socket), context, server, options.handshakeTimeout, failed)->Run();
      DoAccept();
    });
  }

  HttpServer& server;
  TlsTerminatorOptions options;
  // Declared before acceptor, so the acceptor is destroyed while its context still exists.
  IoThread io;
  ssl::context context;
  std::optional<tcp::acceptor> acceptor;
  std::uint16_t port = 0;
  std::atomic<std::uint64_t> failed{0};
};

TlsTerminator::TlsTerminator(HttpServer& server, TlsTerminatorOptions options)
    : impl_(std::make_unique<Impl>(server, std::move(options))) {}

TlsTerminator::~TlsTerminator() { Stop(); }

// The certificate and key are checked before the port is opened, so a bad file leaves nothing
// listening. error must point to a string, since the failures write to it.
bool TlsTerminator::Start(std::string* error) {
  auto& context = impl_->context;
  error_code ec;
  context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                          ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use,
                      ec);
  // An idle connection gives its TLS buffers back (tens of KB each).
  SSL_CTX_set_mode(context.native_handle(), SSL_MODE_RELEASE_BUFFERS);
  context.use_certificate_chain_file(impl_->options.certificateFile, ec);
  if (ec) {
    *error = "cannot use the certificate " + impl_->options.certificateFile + ": " + ec.message();
    return false;
  }
  context.use_private_key_file(impl_->options.keyFile, ssl::context::pem, ec);
  if (ec) {
    *error = "cannot use the key " + impl_->options.keyFile + ": " + ec.message();
    return false;
  }
  if (SSL_CTX_check_private_key(context.native_handle()) != 1) {
    *error = "the key " + impl_->options.keyFile + " does not match the certificate " + impl_->options.certificateFile;
    return false;
  }
  const auto address = asio::ip::make_address(impl_->options.address, ec);
  if (ec) {
    *error = "bad address " + impl_->options.address;
    return false;
  }
  auto& acceptor = impl_->acceptor.emplace(impl_->io.Context());
  const tcp::endpoint endpoint(address, impl_->options.port);
  acceptor.open(endpoint.protocol(), ec);
  // Each step is skipped once ec is set, so the message reports the first failure.
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(4096, ec);
  if (ec) {
    *error = "cannot listen on " + impl_->options.address + ":" + std::to_string(impl_->options.port) + ": " +
             ec.message();
    return false;
  }
  // Read back from the socket, because with port 0 the system chooses the number.
  impl_->port = acceptor.local_endpoint().port();
  impl_->DoAccept();
  impl_->io.Start();
  return true;
}

void TlsTerminator::Stop() {
  if (impl_->acceptor && impl_->acceptor->is_open()) {
    asio::post(impl_->io.Context(), [this] {
      error_code ignored;
      impl_->acceptor->close(ignored);
    });
  }
  // Once the threads are joined no handler runs, which matters because DoAccept captures a raw
  // this.
  impl_->io.Stop();
}

std::uint16_t TlsTerminator::Port() const { return impl_->port; }
std::uint64_t TlsTerminator::HandshakesFailed() const { return impl_->failed.load(); }

}  // namespace net
