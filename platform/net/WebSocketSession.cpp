#include "platform/net/WebSocketSession.h"

#include <boost/asio/dispatch.hpp>

#include "platform/engine/core/Debug.h"

namespace net {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;

WebSocketSession::WebSocketSession(asio::ip::tcp::socket&& socket, std::string remoteAddress,
                                   std::string path, std::shared_ptr<WebSocketHandler> handler,
                                   std::shared_ptr<ServerShared> shared)
    : ws_(std::move(socket)),
      id_(shared->nextId.fetch_add(1)),
      remoteAddress_(std::move(remoteAddress)),
      path_(std::move(path)),
      handler_(std::move(handler)),
      shared_(std::move(shared)) {}

void WebSocketSession::Run(beast::http::request<beast::http::string_body> request) {
  websocket::stream_base::timeout timeout;
  timeout.handshake_timeout = std::chrono::seconds(10);
  timeout.idle_timeout = shared_->options.webSocketIdleTimeout;
  timeout.keep_alive_pings = true;
  ws_.set_option(timeout);
  ws_.read_message_max(shared_->options.maxWebSocketMessageBytes);
  ws_.auto_fragment(false);
  ws_.async_accept(request, beast::bind_front_handler(&WebSocketSession::OnAccept, shared_from_this()));
}

void WebSocketSession::OnAccept(beast::error_code ec) {
  if (ec) return;  // a failed handshake never opened: nothing to report
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopping) {
      closeRequested_ = true;
    }
    shared_->sessions[id_] = weak_from_this();
  }
  opened_ = true;
  shared_->webSocketOpened.fetch_add(1, std::memory_order_relaxed);
  handler_->OnOpen(shared_from_this());
  DoRead();
  if (closeRequested_ && !writing_) DoClose();
}

void WebSocketSession::DoRead() {
  // Reads go in small pieces and the buffer is released after each message,
  // so an idle connection holds only a small buffer for its pending read.
  // (Waiting for readability first would save that too, but Beast may have
  // already pulled the next frame off the socket into its own buffer.)
  ReadSome();
}

void WebSocketSession::ReadSome() {
  ws_.async_read_some(buffer_, kReadChunk,
                      beast::bind_front_handler(&WebSocketSession::OnRead, shared_from_this()));
}

void WebSocketSession::OnRead(beast::error_code ec, std::size_t bytes) {
  if (ec) {
    if (ec == websocket::error::closed) {
      Finish("");
    } else {
      Finish(ec.message());
    }
    return;
  }
  shared_->bytesIn.fetch_add(bytes, std::memory_order_relaxed);
  if (buffer_.size() > shared_->options.maxWebSocketMessageBytes) return Abort();
  if (!ws_.is_message_done()) return ReadSome();
  shared_->framesIn.fetch_add(1, std::memory_order_relaxed);
  if (!finished_) {
    auto data = buffer_.cdata();
    handler_->OnMessage(shared_from_this(),
                        std::string_view(static_cast<const char*>(data.data()), data.size()),
                        ws_.got_binary());
  }
  buffer_.consume(buffer_.size());
  buffer_.shrink_to_fit();
  DoRead();
}

void WebSocketSession::Send(std::string text) {
  Send(std::make_shared<const std::string>(std::move(text)));
}

void WebSocketSession::Send(std::shared_ptr<const std::string> text) {
  asio::dispatch(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
    self->Enqueue({std::move(text), false});
  });
}

void WebSocketSession::SendBinary(std::string data) {
  asio::dispatch(ws_.get_executor(),
                 [self = shared_from_this(), d = std::make_shared<const std::string>(std::move(data))]() mutable {
                   self->Enqueue({std::move(d), true});
                 });
}

void WebSocketSession::Enqueue(Outgoing message) {
  if (finished_ || closeRequested_ || !message.data) return;
  queuedBytes_ += message.data->size();
  if (queuedBytes_ > shared_->options.maxWebSocketBacklogBytes) {
    engine::Debug::LogWarning("ws dropping slow peer id=" + std::to_string(id_) +
                              " backlog_bytes=" + std::to_string(queuedBytes_));
    Abort();
    return;
  }
  queue_.push_back(std::move(message));
  if (!writing_) DoWrite();
}

void WebSocketSession::DoWrite() {
  if (queue_.empty()) {
    writing_ = false;
    if (closeRequested_) DoClose();
    return;
  }
  writing_ = true;
  ws_.binary(queue_.front().binary);
  ws_.async_write(asio::buffer(*queue_.front().data),
                  beast::bind_front_handler(&WebSocketSession::OnWrite, shared_from_this()));
}

void WebSocketSession::OnWrite(beast::error_code ec, std::size_t bytes) {
  if (ec) {
    writing_ = false;
    queue_.clear();
    queuedBytes_ = 0;
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).close(ignored);
    return;  // the pending read fails next and reports the close
  }
  shared_->framesOut.fetch_add(1, std::memory_order_relaxed);
  shared_->bytesOut.fetch_add(bytes, std::memory_order_relaxed);
  queuedBytes_ -= queue_.front().data->size();
  queue_.pop_front();
  DoWrite();
}

void WebSocketSession::Close() {
  asio::dispatch(ws_.get_executor(), [self = shared_from_this()] {
    if (self->finished_ || self->closeRequested_) return;
    self->closeRequested_ = true;
    if (!self->writing_ && self->opened_) self->DoClose();
  });
}

void WebSocketSession::DoClose() {
  if (closing_ || finished_) return;
  closing_ = true;
  ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code ec) {
    if (ec) {
      beast::error_code ignored;
      beast::get_lowest_layer(self->ws_).close(ignored);
    }
  });
}

void WebSocketSession::Abort() {
  asio::dispatch(ws_.get_executor(), [self = shared_from_this()] {
    beast::error_code ignored;
    beast::get_lowest_layer(self->ws_).shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(self->ws_).close(ignored);
  });
}

void WebSocketSession::Finish(std::string reason) {
  if (finished_) return;
  finished_ = true;
  queue_.clear();
  queuedBytes_ = 0;
  if (!opened_) return;
  handler_->OnClose(shared_from_this(), reason);
  std::lock_guard lock(shared_->mutex);
  shared_->sessions.erase(id_);
  if (shared_->sessions.empty()) shared_->sessionsGone.notify_all();
}

}  // namespace net
