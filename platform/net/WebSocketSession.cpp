#include "platform/net/WebSocketSession.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <span>

#include "platform/engine/core/Debug.h"

namespace net {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

constexpr std::uint8_t kText = 0x1, kBinary = 0x2, kClose = 0x8, kPing = 0x9, kPong = 0xA;
constexpr std::size_t kReadBuffer = 64 << 10;
// Bounds the opening handshake and, once a close frame is out, the wait for
// the peer's answer.
constexpr auto kHandshakeTimeout = std::chrono::seconds(10);
// What a queued frame costs besides its payload (the entry, its header, the
// shared string), so that a flood of empty pongs counts too.
constexpr std::size_t kFrameOverhead = 64;

std::string AcceptKey(std::string_view key) {
  static constexpr std::string_view kGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  std::string joined(key);
  joined += kGuid;
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
  unsigned char encoded[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
  int n = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
  return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(n));
}

std::string Refusal(int status, std::string_view reason, std::string_view text, bool versionHeader) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
                    "\r\nServer: truco-server\r\nConnection: close\r\nContent-Type: text/plain\r\n";
  if (versionHeader) out += "Sec-WebSocket-Version: 13\r\n";
  out += "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n";
  out += text;
  return out;
}

// The read buffer of the thread, shared by all its connections: a read
// hands over every whole frame in it before it returns, so nothing in it
// outlives the read. A nested read (never expected) gets its own.
class ReadBuffer {
 public:
  ReadBuffer() {
    thread_local std::unique_ptr<char[]> shared(new char[kReadBuffer]);
    thread_local bool busy = false;
    if (!busy) {
      busy = true;
      busy_ = &busy;
      data_ = shared.get();
    } else {
      own_.reset(new char[kReadBuffer]);
      data_ = own_.get();
    }
  }
  ~ReadBuffer() {
    if (busy_) *busy_ = false;
  }
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;
  char* Data() const { return data_; }

 private:
  char* data_ = nullptr;
  bool* busy_ = nullptr;
  std::unique_ptr<char[]> own_;
};

}  // namespace

bool ServerShared::TakeAddressPlace(const std::string& address) {
  std::size_t cap = options.maxWebSocketsPerAddress;
  std::lock_guard lock(mutex);
  auto& count = webSocketsByAddress[address];
  if (cap > 0 && count >= cap) {
    bool loopback = false;
    boost::system::error_code ec;
    auto parsed = asio::ip::make_address(address, ec);
    if (!ec) loopback = parsed.is_loopback() || (parsed.is_v6() && parsed.to_v6().is_v4_mapped() &&
                                                 asio::ip::make_address_v4(asio::ip::v4_mapped, parsed.to_v6()).is_loopback());
    if (!loopback || options.limitLoopback) {
      if (count == 0) webSocketsByAddress.erase(address);
      return false;
    }
  }
  ++count;
  return true;
}

void ServerShared::ReleaseAddressPlace(const std::string& address) {
  std::lock_guard lock(mutex);
  auto it = webSocketsByAddress.find(address);
  if (it == webSocketsByAddress.end()) return;
  if (--it->second == 0) webSocketsByAddress.erase(it);
}

WebSocketSession::WebSocketSession(tcp::socket&& socket, std::string remoteAddress, std::string path,
                                   std::shared_ptr<WebSocketHandler> handler, std::shared_ptr<ServerShared> shared)
    : socket_(std::move(socket)),
      timer_(socket_.get_executor()),
      id_(shared->nextId.fetch_add(1)),
      remoteAddress_(std::move(remoteAddress)),
      path_(std::move(path)),
      handler_(std::move(handler)),
      shared_(std::move(shared)),
      reader_(shared_->options.maxWebSocketMessageBytes),
      pingTokens_(shared_->options.webSocketPingBurst),
      pingRefill_(std::chrono::steady_clock::now()) {
  shared_->connectionsOpen.fetch_add(1, std::memory_order_relaxed);
}

WebSocketSession::~WebSocketSession() {
  shared_->ReleaseAddressPlace(remoteAddress_);
  shared_->connectionsOpen.fetch_sub(1, std::memory_order_relaxed);
}

void WebSocketSession::Run(const http::request<http::string_body>& request) {
  StartTimer(kHandshakeTimeout);
  auto key = request[http::field::sec_websocket_key];
  auto version = request[http::field::sec_websocket_version];
  auto response = std::make_shared<std::string>();
  bool accepted = false;
  if (request.method() != http::verb::get || request.version() != 11 || request[http::field::host].empty()) {
    *response = Refusal(400, "Bad Request", "bad WebSocket handshake", false);
  } else if (version != "13") {
    *response = Refusal(426, "Upgrade Required", "WebSocket version 13 expected", true);
  } else if (key.empty() || key.size() > 24) {
    *response = Refusal(400, "Bad Request", "bad Sec-WebSocket-Key", false);
  } else {
    accepted = true;
    *response = "HTTP/1.1 101 Switching Protocols\r\nServer: truco-server\r\nUpgrade: websocket\r\n"
                "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                AcceptKey(key) + "\r\n\r\n";
  }
  asio::async_write(socket_, asio::buffer(*response),
                    [self = shared_from_this(), response, accepted](error_code ec, std::size_t) {
                      self->OnHandshakeWritten(ec, accepted);
                    });
}

void WebSocketSession::OnHandshakeWritten(error_code ec, bool accepted) {
  // Never opened: nothing to report.
  if (ec || !accepted || phase_ == Phase::Done) return Shut("");
  OnOpen();
}

void WebSocketSession::OnOpen() {
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopping) closeRequested_ = true;
    shared_->sessions[id_] = weak_from_this();
  }
  phase_ = Phase::Open;
  opened_ = true;
  error_code ignored;
  socket_.non_blocking(true, ignored);
  shared_->webSocketOpened.fetch_add(1, std::memory_order_relaxed);
  StartTimer(shared_->options.webSocketIdleTimeout / 2);
  handler_->OnOpen(shared_from_this());
  if (phase_ == Phase::Done) return;  // the handler aborted it
  WaitReadable();
  if (closeRequested_ && !closeSent_ && writing_.empty()) DoWrite();
}

void WebSocketSession::WaitReadable() {
  socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](error_code ec) { self->OnReadable(ec); });
}

void WebSocketSession::OnReadable(error_code ec) {
  if (phase_ == Phase::Done) return;
  if (ec) return Shut(ec.message());
  ReadBuffer buffer;
  // Drains what the socket holds, a few buffers at a time so that one busy
  // peer does not starve the others on this thread.
  for (int round = 0; round < 4; ++round) {
    error_code rec;
    std::size_t n = socket_.read_some(asio::buffer(buffer.Data(), kReadBuffer), rec);
    if (rec == asio::error::would_block || rec == asio::error::try_again) break;
    if (rec) {
      // The end of the stream after our close frame ends the connection normally.
      return Shut(closeSent_ && rec == asio::error::eof ? std::string() : rec.message());
    }
    active_ = true;
    if (!Consume(buffer.Data(), n)) return;
    if (n < kReadBuffer) break;
  }
  WaitReadable();
}

bool WebSocketSession::Consume(char* data, std::size_t size) {
  // After a fault or the peer's close, what follows is read only to be dropped.
  if (reader_.Failed() || halfCloseAfterWrite_) return true;
  reader_.Feed(data, size);
  WebSocketFrameEvent event;
  while (reader_.Next(event)) {
    switch (event.kind) {
      case WebSocketFrameEvent::Kind::Text:
      case WebSocketFrameEvent::Kind::Binary:
        // Once our close frame is out, messages are no longer handed over.
        if (closeSent_ || finished_) break;
        shared_->framesIn.fetch_add(1, std::memory_order_relaxed);
        shared_->bytesIn.fetch_add(event.payload.size(), std::memory_order_relaxed);
        handler_->OnMessage(shared_from_this(), event.payload, event.kind == WebSocketFrameEvent::Kind::Binary);
        break;
      case WebSocketFrameEvent::Kind::Ping:
        if (!OnPing(event.payload)) return phase_ != Phase::Done;
        break;
      case WebSocketFrameEvent::Kind::Pong:
        break;
      case WebSocketFrameEvent::Kind::Close:
        OnPeerClose(event.code);
        reader_.Clear();
        return phase_ != Phase::Done;
      case WebSocketFrameEvent::Kind::Fault:
        Fail(event.code, event.payload);
        return phase_ != Phase::Done;
    }
    if (phase_ == Phase::Done) return false;  // the handler aborted it
  }
  return true;
}

bool WebSocketSession::OnPing(std::string_view payload) {
  const auto& options = shared_->options;
  auto now = std::chrono::steady_clock::now();
  double elapsed = std::chrono::duration<double>(now - pingRefill_).count();
  pingRefill_ = now;
  pingTokens_ = std::min(options.webSocketPingBurst, pingTokens_ + elapsed * options.webSocketPingsPerSecond);
  if (pingTokens_ >= 1.0) {
    pingTokens_ -= 1.0;
    Enqueue(std::make_shared<const std::string>(payload), kPong);
    return phase_ != Phase::Done;
  }
  // Past the rate a pong is not owed; a peer that keeps on is flooding.
  if (++pingsIgnored_ > 10 * options.webSocketPingBurst + 10) {
    engine::Debug::LogWarning("ws dropping ping flood id=" + std::to_string(id_));
    shared_->webSocketDropped.fetch_add(1, std::memory_order_relaxed);
    // No close handshake: it would keep reading the flood for its timeout.
    Shut("ping flood");
    return false;
  }
  return true;
}

void WebSocketSession::OnPeerClose(std::uint16_t code) {
  Finish("");
  // The peer answered our close: the handshake is complete, and the server
  // ends the TCP stream first.
  if (closeSent_) return Shut("");
  // What was queued before still leaves, then our answer with its code.
  SendCloseFrame(code == kWsCloseNoStatus ? kWsCloseNormal : code, true);
}

void WebSocketSession::Fail(std::uint16_t code, std::string_view reason) {
  Finish("websocket: " + std::string(reason));
  if (closeSent_) return Shut("");
  SendCloseFrame(code, true);
}

void WebSocketSession::Send(std::string text) { Send(std::make_shared<const std::string>(std::move(text))); }

void WebSocketSession::Send(std::shared_ptr<const std::string> text) { Hand(std::move(text), kText); }

void WebSocketSession::SendBinary(std::string data) {
  Hand(std::make_shared<const std::string>(std::move(data)), kBinary);
}

// A frame takes its place when it is handed over, not when its loop gets to
// it: one handed over on this connection's loop must not overtake frames
// other threads handed over before, or two members of a room could see its
// messages in two orders. On its loop the frames leave at once, so an answer
// made while a message is read still goes before a close read after it.
void WebSocketSession::Hand(std::shared_ptr<const std::string> data, std::uint8_t opcode) {
  {
    std::lock_guard lock(handedMutex_);
    handed_.emplace_back(std::move(data), opcode);
  }
  asio::dispatch(socket_.get_executor(), [self = shared_from_this()] { self->Drain(); });
}

void WebSocketSession::Drain() {
  std::vector<std::pair<std::shared_ptr<const std::string>, std::uint8_t>> frames;
  {
    std::lock_guard lock(handedMutex_);
    frames.swap(handed_);
  }
  for (auto& [data, opcode] : frames) Enqueue(std::move(data), opcode);
}

void WebSocketSession::Enqueue(std::shared_ptr<const std::string> data, std::uint8_t opcode) {
  bool control = opcode & 0x8;
  if (phase_ == Phase::Done || closeSent_ || !data) return;
  if (!control && (finished_ || closeRequested_)) return;
  Outgoing o;
  std::size_t size = data->size();
  o.header[0] = static_cast<std::uint8_t>(0x80 | opcode);
  if (size < 126) {
    o.header[1] = static_cast<std::uint8_t>(size);
    o.headerSize = 2;
  } else if (size < 65536) {
    o.header[1] = 126;
    o.header[2] = static_cast<std::uint8_t>(size >> 8);
    o.header[3] = static_cast<std::uint8_t>(size);
    o.headerSize = 4;
  } else {
    o.header[1] = 127;
    for (int i = 0; i < 8; ++i) o.header[2 + i] = static_cast<std::uint8_t>(std::uint64_t{size} >> (56 - 8 * i));
    o.headerSize = 10;
  }
  o.data = std::move(data);
  o.control = control;
  queuedBytes_ += size + kFrameOverhead;
  // Our close frame always goes: it is the end of the backlog.
  if (opcode != kClose && queuedBytes_ > shared_->options.maxWebSocketBacklogBytes) {
    engine::Debug::LogWarning("ws dropping slow peer id=" + std::to_string(id_) +
                              " backlog_bytes=" + std::to_string(queuedBytes_));
    shared_->webSocketDropped.fetch_add(1, std::memory_order_relaxed);
    return Shut("slow peer dropped");
  }
  if (opcode == kClose) closeSent_ = true;
  queue_.push_back(std::move(o));
  if (writing_.empty() && phase_ != Phase::Handshake) DoWrite();
}

void WebSocketSession::DoWrite() {
  while (phase_ != Phase::Done) {
    if (queue_.empty()) {
      if (closeRequested_ && !closeSent_) return SendCloseFrame(kWsCloseNormal, false);
      if (closeSent_ && halfCloseAfterWrite_) {
        // Our close frame is out: end our side and read until the peer ends
        // its own, so that nothing unread turns our close into a reset.
        error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
      }
      return;
    }
    // Everything queued so far leaves in one gathered write.
    writing_.swap(queue_);
    buffers_.clear();
    std::size_t total = 0;
    for (const auto& o : writing_) {
      buffers_.emplace_back(o.header, o.headerSize);
      if (!o.data->empty()) buffers_.emplace_back(o.data->data(), o.data->size());
      total += o.headerSize + o.data->size();
    }
    // The socket is non-blocking and nearly always takes the whole write:
    // sent here, it costs no reactor operation and no completion handler.
    error_code ec;
    std::size_t sent = socket_.write_some(std::span<const asio::const_buffer>(buffers_), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) {
      ec = {};
      sent = 0;
    }
    if (ec) return OnWrite(ec, 0);
    if (sent < total) return WriteRest(sent);
    Written();
  }
}

void WebSocketSession::WriteRest(std::size_t sent) {
  auto rest = buffers_.begin();
  while (sent >= rest->size()) sent -= (rest++)->size();
  *rest += sent;
  buffers_.erase(buffers_.begin(), rest);
  asio::async_write(socket_, std::span<const asio::const_buffer>(buffers_),
                    [self = shared_from_this()](error_code ec, std::size_t bytes) { self->OnWrite(ec, bytes); });
}

void WebSocketSession::OnWrite(error_code ec, std::size_t) {
  if (ec) {
    writing_.clear();
    queue_.clear();
    queuedBytes_ = 0;
    return Shut(ec.message());
  }
  Written();
  DoWrite();
}

void WebSocketSession::Written() {
  std::uint64_t messages = 0, payload = 0;
  std::size_t queued = 0;
  for (const auto& o : writing_) {
    queued += o.data->size() + kFrameOverhead;
    if (o.control) continue;
    ++messages;
    payload += o.data->size();
  }
  shared_->framesOut.fetch_add(messages, std::memory_order_relaxed);
  shared_->bytesOut.fetch_add(payload, std::memory_order_relaxed);
  queuedBytes_ -= std::min(queuedBytes_, queued);
  writing_.clear();
  // A burst's queue is not kept for an idle connection.
  if (queue_.empty() && writing_.capacity() > 16) {
    std::vector<Outgoing>().swap(writing_);
    std::vector<asio::const_buffer>().swap(buffers_);
  }
}

void WebSocketSession::SendCloseFrame(std::uint16_t code, bool halfClose) {
  auto payload = std::make_shared<std::string>(2, '\0');
  (*payload)[0] = static_cast<char>(code >> 8);
  (*payload)[1] = static_cast<char>(code & 0xFF);
  halfCloseAfterWrite_ = halfCloseAfterWrite_ || halfClose;
  phase_ = Phase::Closing;
  StartTimer(kHandshakeTimeout);
  Enqueue(std::move(payload), kClose);
}

void WebSocketSession::StartTimer(std::chrono::steady_clock::duration after) {
  if (after <= std::chrono::steady_clock::duration::zero()) {
    timer_.cancel();
    return;
  }
  timer_.expires_after(after);
  timer_.async_wait([self = shared_from_this()](error_code ec) { self->OnTimer(ec); });
}

void WebSocketSession::OnTimer(error_code ec) {
  if (ec || phase_ == Phase::Done) return;
  if (phase_ == Phase::Handshake) return Shut("");
  if (phase_ == Phase::Closing) return Shut("close timed out");
  // Open: a tick is half the idle timeout. A silent tick sends a ping; a
  // second one in a row drops the peer.
  if (active_) {
    active_ = false;
    idleTicks_ = 0;
  } else if (++idleTicks_ == 1) {
    Enqueue(std::make_shared<const std::string>(), kPing);
  } else {
    return Shut("timed out");
  }
  StartTimer(shared_->options.webSocketIdleTimeout / 2);
}

void WebSocketSession::Close() {
  asio::dispatch(socket_.get_executor(), [self = shared_from_this()] {
    self->Drain();  // what was handed over before the close leaves before it
    if (self->finished_ || self->closeRequested_ || self->closeSent_) return;
    self->closeRequested_ = true;
    if (self->opened_ && self->writing_.empty()) self->DoWrite();
  });
}

void WebSocketSession::Abort() {
  asio::dispatch(socket_.get_executor(), [self = shared_from_this()] { self->Shut("aborted"); });
}

void WebSocketSession::Shut(std::string reason) {
  if (phase_ == Phase::Done) return;
  phase_ = Phase::Done;
  error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
  timer_.cancel();
  reader_.Clear();
  queue_.clear();
  queuedBytes_ = 0;
  // Send and Abort may run inside another connection's handler (a broadcast
  // that drops a slow peer): the close is reported from a handler of its own.
  asio::post(socket_.get_executor(), [self = shared_from_this(), reason = std::move(reason)]() mutable {
    self->Finish(std::move(reason));
  });
}

void WebSocketSession::Finish(std::string reason) {
  if (finished_) return;
  finished_ = true;
  if (!opened_) return;
  handler_->OnClose(shared_from_this(), reason);
  std::lock_guard lock(shared_->mutex);
  shared_->sessions.erase(id_);
  if (shared_->sessions.empty()) shared_->sessionsGone.notify_all();
}

}  // namespace net
