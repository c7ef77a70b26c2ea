#pragma once
// The server side of one WebSocket connection (Beast). Internal to the HTTP
// server: only HttpServer.cpp and WebSocketSession.cpp include this header.

#include <atomic>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/net/HttpServer.h"
#include "platform/net/WebSocketConnection.h"
#include "platform/net/WebSocketHandler.h"

namespace net {

// What the sessions of one server share: settings, handlers, open sessions.
struct ServerShared {
  HttpServerOptions options;
  HttpServer::RequestHandler requestHandler;
  std::unordered_map<std::string, std::shared_ptr<WebSocketHandler>> webSocketHandlers;

  std::atomic<std::uint64_t> nextId{1};
  std::atomic<std::uint64_t> httpRequests{0};
  std::atomic<std::uint64_t> webSocketOpened{0};
  std::atomic<std::uint64_t> framesIn{0};
  std::atomic<std::uint64_t> framesOut{0};
  std::atomic<std::uint64_t> bytesIn{0};
  std::atomic<std::uint64_t> bytesOut{0};
  std::atomic<bool> stopping{false};

  std::mutex mutex;
  std::condition_variable sessionsGone;
  std::unordered_map<std::uint64_t, std::weak_ptr<WebSocketConnection>> sessions;
};

class WebSocketSession : public WebSocketConnection,
                         public std::enable_shared_from_this<WebSocketSession> {
 public:
  WebSocketSession(boost::asio::ip::tcp::socket&& socket, std::string remoteAddress, std::string path,
                   std::shared_ptr<WebSocketHandler> handler, std::shared_ptr<ServerShared> shared);

  void Run(boost::beast::http::request<boost::beast::http::string_body> request);

  void Send(std::string text) override;
  void Send(std::shared_ptr<const std::string> text) override;
  void SendBinary(std::string data) override;
  void Close() override;
  void Abort() override;
  std::uint64_t Id() const override { return id_; }
  const std::string& RemoteAddress() const override { return remoteAddress_; }
  const std::string& Path() const override { return path_; }

 private:
  static constexpr std::size_t kReadChunk = 256;

  struct Outgoing {
    std::shared_ptr<const std::string> data;
    bool binary = false;
  };

  void OnAccept(boost::beast::error_code ec);
  void DoRead();
  void ReadSome();
  void OnRead(boost::beast::error_code ec, std::size_t bytes);
  void Enqueue(Outgoing message);
  void DoWrite();
  void OnWrite(boost::beast::error_code ec, std::size_t bytes);
  void DoClose();
  void Finish(std::string reason);

  // A plain socket under the WebSocket layer: it has its own timeouts, and the
  // TCP stream's timers would only cost memory on every idle connection.
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
  boost::beast::flat_buffer buffer_;
  std::uint64_t id_;
  std::string remoteAddress_;
  std::string path_;
  std::shared_ptr<WebSocketHandler> handler_;
  std::shared_ptr<ServerShared> shared_;

  // Touched only on the connection's strand.
  std::deque<Outgoing> queue_;
  std::size_t queuedBytes_ = 0;
  bool writing_ = false;
  bool closeRequested_ = false;
  bool closing_ = false;
  bool opened_ = false;
  bool finished_ = false;
};

}  // namespace net
