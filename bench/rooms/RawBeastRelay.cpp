// The floor the room server is measured against: a bare Boost.Beast
// WebSocket relay on one thread that answers just enough of the room
// protocol for rooms-load (hello, create, join) and forwards every other
// message, as received, to the other members of the sender's room. No
// checks, no limits, no state beyond the rooms. GET /rooms/stats gives the
// process's CPU and memory in the server's form.
//   raw-beast-relay [--port N] [other flags are ignored]; prints "listening port=N"
#include <sys/resource.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// User and system time together, summed since the process began, so load over a span is the
// difference of two readings.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The second field of statm is the resident size in pages: 2560 pages of 4096 bytes make 10 MB.
// Gives 0 when the file can't be read.
double RssMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The text of a string field, found without parsing ("" when absent).
std::string Field(std::string_view frame, std::string_view key) {
  // Matches only the compact spelling, with no space around the colon, and ends at the next quote;
  // escapes are not decoded.
  std::string pattern = "\"" + std::string(key) + "\":\"";
  auto at = frame.find(pattern);
  if (at == std::string_view::npos) return {};
  at += pattern.size();
  auto end = frame.find('"', at);
  return end == std::string_view::npos ? std::string() : std::string(frame.substr(at, end - at));
}

class Session;
// Membership keeps a session alive. nextActor only grows, so a leaver's number is not given out
// again while the room lasts; a room emptied and made anew starts at 1.
struct Room {
  std::vector<std::shared_ptr<Session>> members;
  int nextActor = 1;
};
// Has no lock because every handler that touches it runs on the single thread inside io.run.
std::unordered_map<std::string, Room> rooms;

// Lives as long as a pending read or write, or its room, holds a pointer to it. At most one read
// and one write are under way at a time.
class Session : public std::enable_shared_from_this<Session> {
 public:
  explicit Session(websocket::stream<beast::tcp_stream> ws) : ws_(std::move(ws)) {}

  void Start() {
    ws_.text(true);
    Read();
  }
  void Send(std::shared_ptr<const std::string> frame) {
    queue_.push_back(std::move(frame));
    // Beast allows one write at a time. The frame being written stays at the front until it is
    // done, so a size of 1 means the stream was idle; otherwise the running write's handler goes
    // on to this frame.
    if (queue_.size() == 1) Write();
  }

 private:
  void Read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->Leave();
      self->OnMessage(beast::buffers_to_string(self->buffer_.data()));
      // The next read would append to what is left here, so the copied message is cleared first.
      self->buffer_.consume(self->buffer_.size());
      self->Read();
    });
  }
  void Write() {
    ws_.async_write(asio::buffer(*queue_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return;
      self->queue_.pop_front();
      if (!self->queue_.empty()) self->Write();
    });
  }
  // Tells messages apart by their opening characters alone, so "t" must be the first key, spelled
  // without spaces. Create and join are handled alike: either one makes the room if it is not
  // there.
  void OnMessage(std::string frame) {
    std::string_view f(frame);
    if (f.starts_with(R"({"t":"hello")")) {
      Send(std::make_shared<const std::string>(R"({"t":"welcome","v":1})"));
    } else if (f.starts_with(R"({"t":"create")") || f.starts_with(R"({"t":"join")")) {
      room_ = Field(f, "name");
      Room& room = rooms[room_];
      room.members.push_back(shared_from_this());
      Send(std::make_shared<const std::string>(R"({"t":"joined","rejoined":false,"actor":)" +
                                               std::to_string(room.nextActor++) + "}"));
    } else if (!room_.empty()) {
      // Every recipient's queue shares this one string, so a large room costs no copies. The move
      // leaves f unusable from here on.
      auto shared = std::make_shared<const std::string>(std::move(frame));
      // Send only queues and starts writes, whose handlers run later, so the member list can't
      // change during this loop.
      for (auto& m : rooms[room_].members)
        if (m.get() != this) m->Send(shared);
    }
  }
  // Runs when a read fails. Dropping the room's pointer does not destroy the session here, since
  // the read handler still holds one.
  void Leave() {
    if (room_.empty()) return;
    auto it = rooms.find(room_);
    if (it == rooms.end()) return;
    auto& members = it->second.members;
    std::erase_if(members, [this](const auto& m) { return m.get() == this; });
    if (members.empty()) rooms.erase(it);
    room_.clear();
  }

  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  std::deque<std::shared_ptr<const std::string>> queue_;
  std::string room_;
};

// Reads one HTTP request: a WebSocket upgrade becomes a Session, the stats
// request is answered.
class Handshake : public std::enable_shared_from_this<Handshake> {
 public:
  explicit Handshake(tcp::socket socket) : stream_(std::move(socket)) {}
  void Start() {
    http::async_read(stream_, buffer_, request_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (!ec) self->OnRequest();
    });
  }

 private:
  void OnRequest() {
    // Any request that is not an upgrade gets the stats, whatever its path.
    if (websocket::is_upgrade(request_)) {
      // The stream is moved out of this object and kept alive by the accept handler, which moves
      // it on into the Session.
      auto ws = std::make_shared<websocket::stream<beast::tcp_stream>>(std::move(stream_));
      ws->async_accept(request_, [ws](beast::error_code ec) {
        if (!ec) std::make_shared<Session>(std::move(*ws))->Start();
      });
      return;
    }
    char body[128];
    std::snprintf(body, sizeof body, R"({"cpu_seconds":%.3f,"rss_mb":%.1f,"rooms":%zu})", CpuSeconds(), RssMegabytes(),
                  rooms.size());
    auto response = std::make_shared<http::response<http::string_body>>(http::status::ok, 11);
    response->set(http::field::content_type, "application/json");
    response->keep_alive(false);
    response->body() = body;
    response->prepare_payload();
    // The handler holds the response because the write refers to it until it completes; the
    // shutdown then tells the client that nothing more follows.
    http::async_write(stream_, *response, [self = shared_from_this(), response](beast::error_code, std::size_t) {
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    });
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
};

// Takes one connection and then asks for the next, after an error as well. The acceptor is held by
// reference and must outlive io.run.
void Accept(tcp::acceptor& acceptor) {
  acceptor.async_accept([&acceptor](beast::error_code ec, tcp::socket socket) {
    if (!ec) {
      // Without this, small frames could be held back to be merged, and the delay would show in
      // the latencies.
      socket.set_option(tcp::no_delay(true));
      std::make_shared<Handshake>(std::move(socket))->Start();
    }
    Accept(acceptor);
  });
}

}  // namespace

int main(int argc, char** argv) {
  // Port 0 lets the system pick a free one, which the "listening" line reports.
  unsigned short port = 0;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--port") == 0) port = static_cast<unsigned short>(std::atoi(argv[i + 1]));
  // One descriptor per client: take what the hard limit allows, as the server does.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  asio::io_context io(1);
  tcp::acceptor acceptor(io, {asio::ip::make_address("0.0.0.0"), port});
  acceptor.listen(asio::socket_base::max_listen_connections);
  // endl flushes, so a program reading this through a pipe gets the port at once.
  std::cout << "listening port=" << acceptor.local_endpoint().port() << std::endl;
  asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&io](beast::error_code, int) { io.stop(); });
  Accept(acceptor);
  io.run();
  return 0;
}
