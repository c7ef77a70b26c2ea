#pragma once
// The server side of one WebSocket connection. Internal to the HTTP server:
// only HttpServer.cpp and WebSocketSession.cpp include this header.
//
// After the upgrade the frames are read and written here on the raw socket,
// not through Beast's stream, for three reasons: every frame queued while a
// write is in flight leaves in the next single gathered write; a read drains
// what the socket has into one buffer per thread and hands over every whole
// frame in it; and an idle connection holds no read or frame buffer at all
// (it waits for readability, and keeps only the bytes of a partial frame).
// WebSocketFrameReader does the parsing; this class owns the socket, the
// close handshake and the heartbeat.

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/net/HttpServer.h"
#include "platform/net/WebSocketConnection.h"
#include "platform/net/WebSocketFrameReader.h"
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
  std::atomic<std::uint64_t> connectionsOpen{0};  // HTTP and WebSocket sessions alive
  std::atomic<std::uint64_t> webSocketRefused{0};
  std::atomic<std::uint64_t> webSocketDropped{0};
  std::atomic<bool> stopping{false};

  std::mutex mutex;
  std::condition_variable sessionsGone;
  std::unordered_map<std::uint64_t, std::weak_ptr<WebSocketConnection>> sessions;
  std::unordered_map<std::string, std::size_t> webSocketsByAddress;  // under mutex

  // Takes a place for one more WebSocket from address; false (nothing taken)
  // when its cap is reached.
  bool TakeAddressPlace(const std::string& address);
  void ReleaseAddressPlace(const std::string& address);
};

class WebSocketSession : public WebSocketConnection,
                         public std::enable_shared_from_this<WebSocketSession> {
 public:
  // The socket's executor must run one handler at a time (a loop of one
  // thread, or a strand): every member below runs on it.
  // The address place must already be taken (TakeAddressPlace); the session
  // gives it back when it ends. It counts in connectionsOpen while it lives.
  WebSocketSession(boost::asio::ip::tcp::socket&& socket, std::string remoteAddress, std::string path,
                   std::shared_ptr<WebSocketHandler> handler, std::shared_ptr<ServerShared> shared);
  ~WebSocketSession() override;

  // Answers the upgrade request (or refuses it) and then reads frames.
  void Run(const boost::beast::http::request<boost::beast::http::string_body>& request);

  void Send(std::string text) override;
  void Send(std::shared_ptr<const std::string> text) override;
  void SendBinary(std::string data) override;
  void Close() override;
  void Abort() override;
  std::uint64_t Id() const override { return id_; }
  const std::string& RemoteAddress() const override { return remoteAddress_; }
  const std::string& Path() const override { return path_; }

 private:
  struct Outgoing {
    std::shared_ptr<const std::string> data;
    std::uint8_t header[10];
    std::uint8_t headerSize = 0;
    bool control = false;  // not counted as a message
  };

  // Closing: our close frame is queued or sent; what the peer sends now is
  // read only to see its close (or the end of its stream).
  enum class Phase : std::uint8_t { Handshake, Open, Closing, Done };

  void OnHandshakeWritten(boost::system::error_code ec, bool accepted);
  void OnOpen();
  void WaitReadable();
  void OnReadable(boost::system::error_code ec);
  // Hands every whole frame in data to the handler. False when the
  // connection is over.
  bool Consume(char* data, std::size_t size);
  void OnPeerClose(std::uint16_t code);
  // Answers a ping within the ping rate; false when the connection is
  // closing or over (a flood, a backlog past the limit).
  bool OnPing(std::string_view payload);

  void Enqueue(std::shared_ptr<const std::string> data, std::uint8_t opcode);
  // Frames handed over by Send from any thread wait here in the order they
  // were handed over; the loop moves them to queue_ (Drain).
  void Hand(std::shared_ptr<const std::string> data, std::uint8_t opcode);
  void Drain();
  // Writes what is queued; only what the socket does not take at once waits
  // for writability.
  void DoWrite();
  void WriteRest(std::size_t sent);
  void OnWrite(boost::system::error_code ec, std::size_t bytes);
  // Counts the frames in writing_ as sent and lets them go.
  void Written();
  // Queues our close frame; with halfClose, our side of the stream ends once
  // it is written (after a fault, or in answer to the peer's close).
  void SendCloseFrame(std::uint16_t code, bool halfClose);
  // Ends the connection after a protocol fault, with a close frame.
  void Fail(std::uint16_t code, std::string_view reason);
  void StartTimer(std::chrono::steady_clock::duration after);
  void OnTimer(boost::system::error_code ec);
  // Closes the socket; the close is reported with reason (unless it was
  // already) from a handler of its own.
  void Shut(std::string reason);
  void Finish(std::string reason);

  boost::asio::ip::tcp::socket socket_;
  boost::asio::steady_timer timer_;
  std::uint64_t id_;
  std::string remoteAddress_;
  std::string path_;
  std::shared_ptr<WebSocketHandler> handler_;
  std::shared_ptr<ServerShared> shared_;

  // Touched only on the connection's loop.
  WebSocketFrameReader reader_;
  std::vector<Outgoing> queue_;    // waiting for the next write
  std::mutex handedMutex_;
  std::vector<std::pair<std::shared_ptr<const std::string>, std::uint8_t>> handed_;
  std::vector<Outgoing> writing_;  // in flight
  std::vector<boost::asio::const_buffer> buffers_;
  std::size_t queuedBytes_ = 0;
  double pingTokens_ = 0;
  std::chrono::steady_clock::time_point pingRefill_;
  std::uint32_t pingsIgnored_ = 0;
  Phase phase_ = Phase::Handshake;
  std::uint8_t idleTicks_ = 0;
  bool active_ = false;          // something arrived since the last tick
  bool closeRequested_ = false;  // Close(): a close frame follows the queue
  bool closeSent_ = false;       // our close frame is queued or written
  bool halfCloseAfterWrite_ = false;
  bool opened_ = false;
  bool finished_ = false;
};

}  // namespace net
