#include "bench/rooms/RoomStats.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

namespace bench {

boost::json::object FetchRoomStats(const std::string& host, int port) {
  namespace asio = boost::asio;
  try {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address(host), static_cast<unsigned short>(port)});
    std::string request = "GET /rooms/stats HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    asio::write(socket, asio::buffer(request));
    std::string response;
    boost::system::error_code ec;
    char buffer[4096];
    for (;;) {
      std::size_t n = socket.read_some(asio::buffer(buffer), ec);
      response.append(buffer, n);
      if (ec) break;
    }
    return boost::json::parse(response.substr(response.find("\r\n\r\n") + 4)).as_object();
  } catch (const std::exception&) {
    return {};
  }
}

double StatNumber(const boost::json::object& stats, const char* key) {
  auto v = stats.if_contains(key);
  if (!v) return 0;
  if (v->is_double()) return v->get_double();
  if (v->is_int64()) return static_cast<double>(v->get_int64());
  if (v->is_uint64()) return static_cast<double>(v->get_uint64());
  return 0;
}

}  // namespace bench
