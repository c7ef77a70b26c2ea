/*
 * Runs a real HttpServer on loopback and checks requests, WebSocket upgrades, frames, limits and
 * its event loops from the client's side. RawHttp and RawWebSocket are blocking clients that send
 * exact bytes, malformed ones included, while WebSocketClient stands for a well-behaved peer.
 * Server and client callbacks run on other threads, so the handlers record what they hear under a
 * mutex and the tests wait on a condition variable with a time limit. Each test starts its server
 * before asking for the port.
 */
#include "platform/net/HttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/engine/core/Debug.h"
#include "platform/net/IoThread.h"
#include "platform/net/WebSocketClient.h"

namespace net {
namespace {

using boost::asio::ip::tcp;
using namespace std::chrono_literals;

// A blocking HTTP/1.1 client over one TCP connection, enough to read status
// lines and bodies with Content-Length.
class RawHttp {
 public:
  explicit RawHttp(std::uint16_t port) : socket_(io_) {
    socket_.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
  }
  void Write(const std::string& bytes) { boost::asio::write(socket_, boost::asio::buffer(bytes)); }
  // Returns "status body".
  std::string ReadResponse() {
    boost::system::error_code ec;
    // read_until may take in bytes past the blank line; they stay in buffer_ and are used first
    // for the body or the next response.
    boost::asio::read_until(socket_, buffer_, "\r\n\r\n", ec);
    if (ec) return "closed";
    std::string all(boost::asio::buffers_begin(buffer_.data()), boost::asio::buffers_end(buffer_.data()));
    size_t end = all.find("\r\n\r\n");
    std::string head = all.substr(0, end);
    buffer_.consume(end + 4);
    size_t length = 0;
    // The name is matched exactly as spelled here and is 16 characters long with its colon and
    // space. Without the header the body counts as empty.
    size_t cl = head.find("Content-Length: ");
    if (cl != std::string::npos) length = std::stoul(head.substr(cl + 16));
    // Reads only what is still missing, since part of the body may have come in with the headers;
    // asking for the full length would block on a kept-alive connection.
    if (buffer_.size() < length) boost::asio::read(socket_, buffer_, boost::asio::transfer_exactly(length - buffer_.size()), ec);
    std::string body(boost::asio::buffers_begin(buffer_.data()), boost::asio::buffers_begin(buffer_.data()) + length);
    buffer_.consume(length);
    // In "HTTP/1.1 200 OK" the status begins at index 9 and has three digits.
    return head.substr(9, 3) + " " + body;
  }

 private:
  // Declared before socket_, which is built from it. The context is never run because all calls
  // here block.
  boost::asio::io_context io_;
  tcp::socket socket_;
  boost::asio::streambuf buffer_;
};

// A WebSocket client that writes raw frames, to see how the server meets
// frames a well-behaved client never sends.
class RawWebSocket {
 public:
  // receiveBuffer (bytes, 0 for the default) makes a slow reader: the
  // server's writes to it soon stop being taken whole.
  RawWebSocket(std::uint16_t port, const std::string& path, int receiveBuffer = 0) : socket_(io_) {
    // Opened by hand so that the receive buffer can be set before connecting: TCP settles its
    // window scaling in the handshake, and a later change may not hold the sender back as firmly.
    socket_.open(tcp::v4());
    if (receiveBuffer > 0) socket_.set_option(boost::asio::socket_base::receive_buffer_size(receiveBuffer));
    socket_.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    Write("GET " + path + " HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    boost::system::error_code ec;
    std::size_t n = boost::asio::read_until(socket_, buffer_, "\r\n\r\n", ec);
    std::string head(boost::asio::buffers_begin(buffer_.data()), boost::asio::buffers_begin(buffer_.data()) + n);
    // n ends just after the blank line, so a frame that arrived together with the response head
    // stays buffered for ReadFrame.
    buffer_.consume(n);
    // The accept value is derived from the key by the WebSocket standard, so the fixed key sent
    // above has one fixed answer to compare with.
    upgraded = head.starts_with("HTTP/1.1 101") &&
               head.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=") != std::string::npos;
  }
  void Write(const std::string& bytes) { boost::asio::write(socket_, boost::asio::buffer(bytes)); }
  // The first byte goes out as given and holds the final-fragment bit and the opcode: 0x81 is a
  // whole text, 0x01 the start of a fragmented one and 0x80 its last part. Payloads must stay
  // below 65536 bytes, as the eight-byte length form is not written.
  void WriteFrame(std::uint8_t first, const std::string& payload, bool masked = true) {
    std::string out(1, static_cast<char>(first));
    if (payload.size() < 126) {
      out += static_cast<char>((masked ? 0x80 : 0) | payload.size());
    } else {
      out += static_cast<char>((masked ? 0x80 : 0) | 126);
      // The length goes high byte first: 1001 becomes 0x03 0xE9.
      out += static_cast<char>(payload.size() >> 8);
      out += static_cast<char>(payload.size() & 0xFF);
    }
    const char key[4] = {'\x0A', '\x0B', '\x0C', '\x0D'};
    if (masked) out.append(key, 4);
    // Masking is an XOR with the four key bytes in turn, so the server gets the payload back by
    // the same step.
    for (std::size_t i = 0; i < payload.size(); ++i) out += masked ? static_cast<char>(payload[i] ^ key[i % 4]) : payload[i];
    Write(out);
  }
  // "opcode:payload" of the next server frame (close: "8:code"), "eof" at the
  // end of the stream, "masked" if the server masked (it must not).
  std::string ReadFrame() {
    boost::system::error_code ec;
    // Nothing is consumed until the whole frame is in, so each Fill asks for a total counted from
    // the start of the frame.
    if (!Fill(2, ec)) return "eof";
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(Peek()[i]); };
    if (byte(1) & 0x80) return "masked";
    std::size_t length = byte(1) & 0x7F, header = 2;
    if (length == 126) {
      if (!Fill(4, ec)) return "eof";
      // A length of 300 arrives as 0x01 0x2C, which is 1 * 256 + 44.
      length = (std::size_t{byte(2)} << 8) | byte(3);
      header = 4;
    } else if (length == 127) {
      if (!Fill(10, ec)) return "eof";
      length = 0;
      // Eight bytes, high byte first, carry lengths past 65535, such as the 70000 of BurstHandler.
      for (int i = 0; i < 8; ++i) length = (length << 8) | byte(2 + i);
      header = 10;
    }
    if (!Fill(header + length, ec)) return "eof";
    int opcode = byte(0) & 0x0F;
    std::string payload = Peek().substr(header, length);
    buffer_.consume(header + length);
    // A close payload begins with a two-byte status code; any reason text after it is left out of
    // the result. A close without a code falls through and gives "8:".
    if (opcode == 8 && payload.size() >= 2)
      return "8:" + std::to_string((static_cast<std::uint8_t>(payload[0]) << 8) | static_cast<std::uint8_t>(payload[1]));
    return std::to_string(opcode) + ":" + payload;
  }
  bool upgraded = false;

 private:
  std::string Peek() {
    return std::string(boost::asio::buffers_begin(buffer_.data()), boost::asio::buffers_end(buffer_.data()));
  }
  // The result depends on the bytes held and not on ec, so a frame already buffered is still
  // returned after the peer has closed. The read may bring in more than n bytes, which wait for
  // the next frame.
  bool Fill(std::size_t n, boost::system::error_code& ec) {
    if (buffer_.size() < n) boost::asio::read(socket_, buffer_, boost::asio::transfer_at_least(n - buffer_.size()), ec);
    return buffer_.size() >= n;
  }

  boost::asio::io_context io_;
  tcp::socket socket_;
  boost::asio::streambuf buffer_;
};

// Echoes messages and records closes. The callbacks come from the server's threads, so closed and
// reasons are read under mutex, and opened is atomic.
class EchoHandler : public WebSocketHandler {
 public:
  void OnOpen(const std::shared_ptr<WebSocketConnection>&) override { ++opened; }
  void OnMessage(const std::shared_ptr<WebSocketConnection>& c, std::string_view data, bool) override {
    c->Send("echo:" + std::string(data));
  }
  void OnClose(const std::shared_ptr<WebSocketConnection>&, std::string_view reason) override {
    std::lock_guard lock(mutex);
    // The count and its reason change under one lock, so a test that sees the new count also finds
    // the matching reason at the back.
    ++closed;
    reasons.emplace_back(reason);
    cv.notify_all();
  }
  std::atomic<int> opened{0};
  std::mutex mutex;
  std::condition_variable cv;
  int closed = 0;
  std::vector<std::string> reasons;
};

// Collects what a WebSocketClient reports. The handlers capture this, so the tests declare it
// before the client and it is destroyed after it.
struct ClientEvents {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::string> messages;
  bool open = false;
  bool closed = false;
  std::string closeReason;

  WebSocketClient::Handlers Handlers() {
    WebSocketClient::Handlers h;
    h.onOpen = [this] {
      std::lock_guard lock(mutex);
      open = true;
      cv.notify_all();
    };
    h.onMessage = [this](std::string_view d, bool) {
      std::lock_guard lock(mutex);
      messages.emplace_back(d);
      cv.notify_all();
    };
    h.onClose = [this](const std::string& reason) {
      std::lock_guard lock(mutex);
      closed = true;
      closeReason = reason;
      cv.notify_all();
    };
    return h;
  }
  // The predicate runs with mutex held, so it may read the fields but must not lock again. The
  // result is false if it still fails after five seconds.
  template <typename P>
  bool WaitFor(P pred) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, 5s, pred);
  }
};

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpServerOptions options;
    // The limits are small enough for short inputs to pass them: a body of 5000 bytes, a header of
    // 4000 and a message of 1001.
    options.maxBodyBytes = 1024;
    options.maxHeaderBytes = 2048;
    options.maxWebSocketMessageBytes = 1000;
    server_ = std::make_unique<HttpServer>(options);
    // Echoes what the server parsed, so one string comparison covers method, target, query and
    // body. Values go into the JSON unescaped, which suits only test input without quotes or
    // backslashes. A missing name gives an empty q, because operator[] on the map adds an empty
    // entry.
    server_->SetRequestHandler([this](const HttpRequest& r) {
      ++handled_;
      return HttpResponse::Json(200, R"({"method":")" + r.method + R"(","target":")" + r.target + R"(","q":")" +
                                         r.QueryParams()["name"] + R"(","body":")" + r.body + "\"}");
    });
    echo_ = std::make_shared<EchoHandler>();
    server_->SetWebSocketHandler("/ws", echo_);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
  }

  std::unique_ptr<HttpServer> server_;
  std::shared_ptr<EchoHandler> echo_;
  std::atomic<int> handled_{0};
};

TEST_F(HttpServerTest, KeepAliveServesSeveralRequestsOnOneConnection) {
  RawHttp http(server_->Port());
  http.Write("GET /a?name=Jo%C3%A3o+S HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(http.ReadResponse(), R"(200 {"method":"GET","target":"/a","q":"João S","body":""})");
  // Sent on the same socket, so an answer here shows that the first response left the connection
  // open. With no query, q comes back empty.
  http.Write("POST /b HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello");
  EXPECT_EQ(http.ReadResponse(), R"(200 {"method":"POST","target":"/b","q":"","body":"hello"})");
  EXPECT_EQ(handled_, 2);
}

TEST_F(HttpServerTest, BadRequestsGetJsonErrorsWithoutReachingTheHandler) {
  struct Case {
    const char* what;
    std::string request;
    std::string status;
  } cases[] = {
      {"garbage", "GARBAGE\r\n\r\n", "400"},
      {"bad version", "GET / HTTP/9.x\r\n\r\n", "400"},
      {"body too large", "POST / HTTP/1.1\r\nContent-Length: 5000\r\n\r\n" + std::string(5000, 'x'), "413"},
      {"headers too large", "GET / HTTP/1.1\r\nX-Big: " + std::string(4000, 'y') + "\r\n\r\n", "413"},
  };
  for (const auto& c : cases) {
    // Capturing must begin before the request is sent, or the refusal could be logged unseen. A
    // new capture for each case keeps an earlier log line from satisfying a later check.
    engine::LogCapture log;
    RawHttp http(server_->Port());
    http.Write(c.request);
    std::string response = http.ReadResponse();
    EXPECT_EQ(response.substr(0, 3), c.status) << c.what << ": " << response;
    EXPECT_NE(response.find("\"error\""), std::string::npos) << c.what;
    EXPECT_TRUE(log.Contains("http refused remote=127.0.0.1 status=" + c.status + " reason=\"")) << c.what;
  }
  EXPECT_EQ(handled_, 0);
}

TEST_F(HttpServerTest, WebSocketEchoesAndStopClosesPeersNormally) {
  // Declared before the client that uses it, so it is destroyed after that client.
  IoThread io;
  io.Start();
  ClientEvents events;
  WebSocketClient client(io, {}, events.Handlers());
  ASSERT_TRUE(client.Connect("ws://127.0.0.1:" + std::to_string(server_->Port()) + "/ws"));
  ASSERT_TRUE(events.WaitFor([&] { return events.open; }));
  client.Send("one");
  client.Send("two");
  ASSERT_TRUE(events.WaitFor([&] { return events.messages.size() == 2; }));
  EXPECT_EQ(events.messages, (std::vector<std::string>{"echo:one", "echo:two"}));

  // Stopping the server must reach both ends: the client sees a close with no failure reason, and
  // the server's own handler gets its OnClose.
  server_->Stop();
  ASSERT_TRUE(events.WaitFor([&] { return events.closed; }));
  EXPECT_EQ(events.closeReason, "");  // a normal close, not a failure
  std::unique_lock lock(echo_->mutex);
  EXPECT_TRUE(echo_->cv.wait_for(lock, 5s, [&] { return echo_->closed == 1; }));
}

TEST_F(HttpServerTest, UpgradeOnAnUnknownPathIsRefusedAndAbortIsSeenAsLost) {
  IoThread io;
  io.Start();
  ClientEvents refused;
  WebSocketClient wrong(io, {}, refused.Handlers());
  ASSERT_TRUE(wrong.Connect("ws://127.0.0.1:" + std::to_string(server_->Port()) + "/nope"));
  ASSERT_TRUE(refused.WaitFor([&] { return refused.closed; }));
  // The refusal arrives as onClose alone, with no onOpen before it.
  EXPECT_FALSE(refused.open);

  ClientEvents events;
  WebSocketClient client(io, {}, events.Handlers());
  ASSERT_TRUE(client.Connect("ws://127.0.0.1:" + std::to_string(server_->Port()) + "/ws"));
  ASSERT_TRUE(events.WaitFor([&] { return events.open; }));
  client.Abort();
  std::unique_lock lock(echo_->mutex);
  // The count is exactly 1 because the refused upgrade on the other path never reached this
  // handler.
  EXPECT_TRUE(echo_->cv.wait_for(lock, 5s, [&] { return echo_->closed == 1; }));
}

TEST_F(HttpServerTest, RawFramesAreAnsweredAsTheProtocolSays) {
  // The codes expected below come from the WebSocket standard: 1002 for a protocol error, 1007 for
  // text that is not UTF-8 and 1009 for a message that is too big. The oversized case passes the
  // limit of 1000 by one byte.
  struct Case {
    const char* what;
    std::function<void(RawWebSocket&)> send;
    std::vector<std::string> replies;  // the server's frames, then the end of its stream
    bool failure;                      // the handler hears of a failure, not a normal close
  } cases[] = {
      {"ping, fragmented text, close",
       [](RawWebSocket& ws) {
         ws.WriteFrame(0x89, "p1");
         ws.WriteFrame(0x01, "TRES-");
         // A control frame may come between the fragments of a message. Its pong goes out before
         // the echo, which has to wait for the last fragment.
         ws.WriteFrame(0x89, "p2");
         ws.WriteFrame(0x80, "COPAS");
         // 0x0FA0 is 4000, and the server answers with the same code.
         ws.WriteFrame(0x88, std::string("\x0F\xA0", 2) + "bye");
       },
       {"10:p1", "10:p2", "1:echo:TRES-COPAS", "8:4000", "eof"}, false},
      {"unmasked frame", [](RawWebSocket& ws) { ws.WriteFrame(0x81, "hi", false); }, {"8:1002", "eof"}, true},
      {"too big", [](RawWebSocket& ws) { ws.WriteFrame(0x82, std::string(1001, 'x')); }, {"8:1009", "eof"}, true},
      {"text not UTF-8", [](RawWebSocket& ws) { ws.WriteFrame(0x81, "\xC3("); }, {"8:1007", "eof"}, true},
      {"fragmented close",
       [](RawWebSocket& ws) { ws.WriteFrame(0x08, std::string("\x03\xE8", 2)); }, {"8:1002", "eof"}, true},
  };
  // echo_ is shared by all the cases, so each one waits for a count one higher than the last.
  int closed = 0;
  for (const auto& c : cases) {
    RawWebSocket ws(server_->Port(), "/ws");
    ASSERT_TRUE(ws.upgraded) << c.what;
    c.send(ws);
    // Reading ends at "eof" or after eight frames, so a server that kept on sending would fail the
    // comparison instead of looping for ever.
    std::vector<std::string> replies;
    while (replies.empty() || (replies.back() != "eof" && replies.size() < 8)) replies.push_back(ws.ReadFrame());
    EXPECT_EQ(replies, c.replies) << c.what;
    std::unique_lock lock(echo_->mutex);
    ASSERT_TRUE(echo_->cv.wait_for(lock, 5s, [&] { return echo_->closed == closed + 1; })) << c.what;
    // An empty reason means a normal close, so it must be empty exactly where the case expects no
    // failure.
    EXPECT_EQ(echo_->reasons.back().empty(), !c.failure) << c.what << ": " << echo_->reasons.back();
    ++closed;
  }
}

// Answers any message with a burst of numbered frames of every header size.
class BurstHandler : public WebSocketHandler {
 public:
  // The three sizes need the one-byte, two-byte and eight-byte length forms in turn. The index
  // overwrites the front of the filler: 4 gives "4" followed by 299 times 'e'. A lost, repeated or
  // swapped frame therefore shows up in the comparison; the shortest size still has room for the
  // largest index, 239.
  static std::string Payload(int i) {
    static constexpr std::size_t kSizes[] = {5, 300, 70000};
    std::string p(kSizes[i % 3], static_cast<char>('a' + i % 26));
    return p.replace(0, std::to_string(i).size(), std::to_string(i));
  }
  void OnOpen(const std::shared_ptr<WebSocketConnection>&) override {}
  void OnMessage(const std::shared_ptr<WebSocketConnection>& c, std::string_view, bool) override {
    for (int i = 0; i < kFrames; ++i) c->Send(Payload(i));
    // Called while frames may still be waiting to be written; the close must go out after them,
    // not in their place.
    c->Close();
  }
  void OnClose(const std::shared_ptr<WebSocketConnection>&, std::string_view) override {}
  static constexpr int kFrames = 240;  // about 5.6 MB, more than a loopback socket takes
};

TEST(HttpServerWriteTest, ABurstASlowReaderCannotTakeAtOnceArrivesWholeAndInOrder) {
  HttpServer server(HttpServerOptions{});
  server.SetWebSocketHandler("/ws", std::make_shared<BurstHandler>());
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  // The small receive buffer forces the server to write in many parts, so it must resume a partly
  // sent frame at the right byte.
  RawWebSocket ws(server.Port(), "/ws", 4096);
  ASSERT_TRUE(ws.upgraded);
  ws.WriteFrame(0x81, "go");
  for (int i = 0; i < BurstHandler::kFrames; ++i) ASSERT_EQ(ws.ReadFrame(), "1:" + BurstHandler::Payload(i)) << i;
  // The normal close code arriving after the last payload shows that Close cut nothing off.
  EXPECT_EQ(ws.ReadFrame(), "8:1000");
}

TEST(HttpServerHeartbeatTest, ASilentPeerIsPingedAndThenDropped) {
  HttpServerOptions options;
  // Short, so that the ping and the drop come quickly. RawWebSocket never answers a ping by
  // itself, which makes it the silent peer.
  options.webSocketIdleTimeout = 200ms;
  HttpServer server(options);
  auto echo = std::make_shared<EchoHandler>();
  server.SetWebSocketHandler("/ws", echo);
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  RawWebSocket ws(server.Port(), "/ws");
  ASSERT_TRUE(ws.upgraded);
  EXPECT_EQ(ws.ReadFrame(), "9:");
  // The stream ends without a close frame before it.
  EXPECT_EQ(ws.ReadFrame(), "eof");
  std::unique_lock lock(echo->mutex);
  ASSERT_TRUE(echo->cv.wait_for(lock, 5s, [&] { return echo->closed == 1; }));
  EXPECT_EQ(echo->reasons.back(), "timed out");
}

}  // namespace
}  // namespace net

namespace net {
namespace {

// A peer that sends pings and never reads: its pongs may not pile up. Past
// the ping rate it is dropped as a flooder; with the rate lifted, its backlog
// of pongs drops it like any slow reader.
TEST(HttpServerLimitsTest, APingFloodNeverReadIsDropped) {
  // Each case lets only one limit act: the first allows a backlog of 4 MiB but few pings, the
  // second lifts the ping rate and allows 64 KiB of backlog.
  struct Case {
    const char* what;
    double pingsPerSecond;
    std::size_t backlogBytes;
    int pings;
  } cases[] = {
      {"past the ping rate", 10, 4 << 20, 1000},
      {"past the backlog", 1e12, 64 << 10, 60000},  // 11 MB of pongs, more than loopback buffers take
  };
  for (const auto& c : cases) {
    HttpServerOptions options;
    options.webSocketPingsPerSecond = c.pingsPerSecond;
    // The burst allowance is lifted along with the rate; left at 20, it could end the second case
    // for the wrong reason.
    options.webSocketPingBurst = c.pingsPerSecond > 1e6 ? 1e12 : 20;
    options.maxWebSocketBacklogBytes = c.backlogBytes;
    HttpServer server(options);
    auto echo = std::make_shared<EchoHandler>();
    server.SetWebSocketHandler("/ws", echo);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    RawWebSocket ws(server.Port(), "/ws", 4096);
    ASSERT_TRUE(ws.upgraded) << c.what;
    // Masked pings with the largest payload a control frame may carry.
    std::string ping("\x89\xFD\x01\x02\x03\x04", 6);
    // 0xFD is the mask bit plus a length of 125, and four mask bytes follow it, so each ping takes
    // 2 + 4 + 125 = 131 bytes. The filler is not masked here: the server unmasks it to other
    // bytes, which does not matter for a ping.
    ping.append(125, 'p');
    std::string burst;
    for (int i = 0; i < c.pings; ++i) burst += ping;
    try {
      ws.Write(burst);
    } catch (const boost::system::system_error&) {
      // The server may hang up while the flood is still being written.
    }
    {
      std::unique_lock lock(echo->mutex);
      // The long wait leaves time for the server to work through the large flood.
      ASSERT_TRUE(echo->cv.wait_for(lock, 60s, [&] { return echo->closed == 1; })) << c.what;
      EXPECT_FALSE(echo->reasons.back().empty()) << c.what;
    }
    // What the server still sends ends: no endless stream of pongs.
    int frames = 0;
    while (ws.ReadFrame() != "eof" && frames < c.pings) ++frames;
    // One pong for each ping would reach c.pings, so a lower count shows that the answers were cut
    // short.
    EXPECT_LT(frames, c.pings) << c.what;
    EXPECT_EQ(server.Stats().webSocketDropped, 1u) << c.what;
  }
}

TEST(HttpServerLimitsTest, WebSocketsPerAddressAndNearTheDescriptorLimitAreRefusedWhileRequestsAreServed) {
  // Each case sets one limit to 2 and the other to 0, and a zero does not stop the first two
  // sockets from opening.
  struct Case {
    const char* what;
    std::size_t perAddress;
    std::size_t connectionLimit;
    const char* status;
  } cases[] = {
      {"per address", 2, 0, "429"},
      {"near the limit", 0, 2, "503"},
  };
  for (const auto& c : cases) {
    HttpServerOptions options;
    options.maxWebSocketsPerAddress = c.perAddress;
    options.limitLoopback = true;
    options.webSocketConnectionLimit = c.connectionLimit;
    HttpServer server(options);
    server.SetRequestHandler([](const HttpRequest&) { return HttpResponse::Json(200, "{}"); });
    auto echo = std::make_shared<EchoHandler>();
    server.SetWebSocketHandler("/ws", echo);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    // Both stay open to the end of the case, so they still count when the third one asks.
    RawWebSocket first(server.Port(), "/ws"), second(server.Port(), "/ws");
    ASSERT_TRUE(first.upgraded && second.upgraded) << c.what;
    // A refused upgrade is answered as plain HTTP, so RawHttp can read its status.
    RawHttp third(server.Port());
    third.Write("GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    EXPECT_EQ(third.ReadResponse().substr(0, 3), c.status) << c.what;
    // A plain request is still served while the sockets are at their limit.
    RawHttp plain(server.Port());
    plain.Write("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(plain.ReadResponse(), "200 {}") << c.what;
    EXPECT_EQ(server.Stats().webSocketRefused, 1u) << c.what;
  }
  // Loopback is exempt from the per-address cap unless asked.
  HttpServerOptions options;
  // limitLoopback keeps its default here, so two sockets from one address open in spite of a cap
  // of 1.
  options.maxWebSocketsPerAddress = 1;
  HttpServer server(options);
  server.SetWebSocketHandler("/ws", std::make_shared<EchoHandler>());
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  RawWebSocket a(server.Port(), "/ws"), b(server.Port(), "/ws");
  EXPECT_TRUE(a.upgraded && b.upgraded);
}

}  // namespace
}  // namespace net

namespace net {
namespace {

// Each thread runs a loop of its own; a connection is served by one of them
// throughout, and a commit-like task posted after all waits for every loop.
TEST(HttpServerLoopsTest, AConnectionStaysOnItsLoopAndPostAfterAllWaitsForEveryLoop) {
  HttpServerOptions options;
  options.threads = 3;
  HttpServer server(options);
  // Guards the variables below, which are shared between the loops and the test's own thread.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<std::string, std::thread::id>> served;
  std::thread::id postedOn, postedFrom, afterAllOn;
  bool blocked = false, release = false, afterAll = false;
  server.SetRequestHandler([&](const HttpRequest& r) {
    std::unique_lock lock(mutex);
    // The query carries the connection's number, so threads can later be grouped by connection.
    served.emplace_back(r.query, std::this_thread::get_id());
    if (r.target == "/block") {
      blocked = true;
      changed.notify_all();
      // Waiting gives up the mutex but keeps this loop's thread busy, so the other loops can still
      // record their requests.
      changed.wait(lock, [&] { return release; });
    } else if (r.target == "/post") {
      postedFrom = std::this_thread::get_id();
      // The handler still holds mutex, so Post has to queue the task; run inside the call, it
      // would lock the same mutex twice on one thread.
      server.Post([&] {
        std::lock_guard inner(mutex);
        postedOn = std::this_thread::get_id();
        changed.notify_all();
      });
    }
    return HttpResponse::Json(200, "{}");
  });
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;

  std::vector<std::unique_ptr<RawHttp>> connections;
  for (int c = 0; c < 3; ++c) connections.push_back(std::make_unique<RawHttp>(server.Port()));
  for (int round = 0; round < 3; ++round) {
    for (int c = 0; c < 3; ++c) {
      connections[c]->Write("GET /n?" + std::to_string(c) + " HTTP/1.1\r\nHost: x\r\n\r\n");
      // Each response is read before the next request goes out, so requests are handled one at a
      // time and all nine are recorded when the loop ends.
      ASSERT_EQ(connections[c]->ReadResponse(), "200 {}");
    }
  }
  std::map<std::string, std::set<std::thread::id>> threadsOf;
  std::set<std::thread::id> all;
  for (const auto& [connection, thread] : served) {
    threadsOf[connection].insert(thread);
    all.insert(thread);
  }
  // Three rounds on each connection must yield a single thread, or the connection has moved
  // between loops.
  for (const auto& [connection, threads] : threadsOf) EXPECT_EQ(threads.size(), 1u) << "connection " << connection;
  EXPECT_EQ(all.size(), 3u) << "three connections in a row go to three loops";

  connections[1]->Write("GET /post HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_EQ(connections[1]->ReadResponse(), "200 {}");
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return postedOn != std::thread::id(); }));
    EXPECT_EQ(postedOn, postedFrom) << "a task posted from a loop stays on it";
  }

  // The response is not read here, because it cannot come until release is set.
  connections[0]->Write("GET /block HTTP/1.1\r\nHost: x\r\n\r\n");
  {
    std::unique_lock lock(mutex);
    // Waits until the handler is known to hold its loop, so that the task posted next surely finds
    // that loop busy.
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return blocked; }));
  }
  server.PostAfterAll([&] {
    std::lock_guard lock(mutex);
    afterAll = true;
    afterAllOn = std::this_thread::get_id();
    changed.notify_all();
  });
  // The other two loops run their turn of the task before these requests.
  for (int c = 1; c < 3; ++c) {
    connections[c]->Write("GET /n?" + std::to_string(c) + " HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(connections[c]->ReadResponse(), "200 {}");
  }
  {
    std::unique_lock lock(mutex);
    // The loop of connection 0 has not taken its turn yet, so the task must still be pending.
    EXPECT_FALSE(afterAll) << "ran while a loop was still busy";
    release = true;
    changed.notify_all();
  }
  EXPECT_EQ(connections[0]->ReadResponse(), "200 {}");
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return afterAll; }));
    // Connection 0 was the blocked one, so its loop arrives last, and the thread recorded for it
    // in the rounds must be the one that ran the task.
    EXPECT_EQ(afterAllOn, *threadsOf["0"].begin()) << "the last loop to get there runs it";
  }
  // The handler uses locals declared after server, which are destroyed before it, so the server is
  // stopped while they still exist.
  server.Stop();
}

}  // namespace
}  // namespace net
