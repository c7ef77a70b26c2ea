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
#include <mutex>
#include <thread>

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
    boost::asio::read_until(socket_, buffer_, "\r\n\r\n", ec);
    if (ec) return "closed";
    std::string all(boost::asio::buffers_begin(buffer_.data()), boost::asio::buffers_end(buffer_.data()));
    size_t end = all.find("\r\n\r\n");
    std::string head = all.substr(0, end);
    buffer_.consume(end + 4);
    size_t length = 0;
    size_t cl = head.find("Content-Length: ");
    if (cl != std::string::npos) length = std::stoul(head.substr(cl + 16));
    if (buffer_.size() < length) boost::asio::read(socket_, buffer_, boost::asio::transfer_exactly(length - buffer_.size()), ec);
    std::string body(boost::asio::buffers_begin(buffer_.data()), boost::asio::buffers_begin(buffer_.data()) + length);
    buffer_.consume(length);
    return head.substr(9, 3) + " " + body;
  }

 private:
  boost::asio::io_context io_;
  tcp::socket socket_;
  boost::asio::streambuf buffer_;
};

class EchoHandler : public WebSocketHandler {
 public:
  void OnOpen(const std::shared_ptr<WebSocketConnection>&) override { ++opened; }
  void OnMessage(const std::shared_ptr<WebSocketConnection>& c, std::string_view data, bool) override {
    c->Send("echo:" + std::string(data));
  }
  void OnClose(const std::shared_ptr<WebSocketConnection>&, std::string_view) override {
    std::lock_guard lock(mutex);
    ++closed;
    cv.notify_all();
  }
  std::atomic<int> opened{0};
  std::mutex mutex;
  std::condition_variable cv;
  int closed = 0;
};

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
    options.maxBodyBytes = 1024;
    options.maxHeaderBytes = 2048;
    server_ = std::make_unique<HttpServer>(options);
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
    RawHttp http(server_->Port());
    http.Write(c.request);
    std::string response = http.ReadResponse();
    EXPECT_EQ(response.substr(0, 3), c.status) << c.what << ": " << response;
    EXPECT_NE(response.find("\"error\""), std::string::npos) << c.what;
  }
  EXPECT_EQ(handled_, 0);
}

TEST_F(HttpServerTest, WebSocketEchoesAndStopClosesPeersNormally) {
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
  EXPECT_FALSE(refused.open);

  ClientEvents events;
  WebSocketClient client(io, {}, events.Handlers());
  ASSERT_TRUE(client.Connect("ws://127.0.0.1:" + std::to_string(server_->Port()) + "/ws"));
  ASSERT_TRUE(events.WaitFor([&] { return events.open; }));
  client.Abort();
  std::unique_lock lock(echo_->mutex);
  EXPECT_TRUE(echo_->cv.wait_for(lock, 5s, [&] { return echo_->closed == 1; }));
}

}  // namespace
}  // namespace net
