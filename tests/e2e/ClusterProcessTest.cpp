// Room nodes as separate truco-server processes on one redis-server: a lobby
// on one node lists the other's rooms, and a node killed with kill -9 leaves
// the directory within its lease while the survivor's rooms stay.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <chrono>
#include <cstdlib>
#include <deque>

#include "platform/engine/core/Debug.h"
#include "platform/net/IoThread.h"
#include "platform/net/SignedToken.h"
#include "platform/rooms/client/RoomClient.h"
#include "tests/e2e/ServerProcess.h"
#include "tests/platform/engine/core/PumpUntil.h"
#include "tests/platform/rooms/Eventually.h"
#include "tests/platform/rooms/RedisServer.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
// The nodes receive this secret on their command line, so they accept the tickets signed here and
// no login service is needed.
constexpr const char* kSecret = "process-cluster-secret";
// Used both as the nodes' setting and in the time limit checked after the kill, so the two stay in
// step.
constexpr int kLeaseMs = 1000;

// The user name is pasted into the JSON as it is, so it must hold no quotes or backslashes.
std::string Ticket(const std::string& user) {
  return net::SignedToken::Sign(R"({"sub":")" + user + R"(","name":")" + user + R"(","exp":4000000000})", kSecret);
}

// The directory as one node reports it.
boost::json::object DirectoryOf(int port) {
  // A reply that is not JSON, or has no directory yet, gives an empty object instead of an
  // exception, so a polling caller can simply ask again.
  auto reply = HttpGet(port, "/rooms/stats");
  boost::system::error_code ec;
  auto v = boost::json::parse(reply.body, ec);
  if (ec || !v.is_object() || !v.as_object().contains("directory")) return {};
  return v.at("directory").as_object();
}

TEST(ClusterProcess, ANodeKilledWithSigkillLeavesTheDirectoryWithinItsLeaseAndTheOthersRoomsStay) {
  engine::Debug::SetThreshold(engine::LogSeverity::Error);
  rooms::testing::RedisServer redis;
  std::string why;
  if (!redis.Start(&why)) {
    // Without redis the test is skipped, but where redis is installed, or on CI, a failed start
    // counts as a failure.
    if (rooms::testing::RedisServer::Installed() || std::getenv("CI")) FAIL() << why;
    GTEST_SKIP() << why;
  }
  std::deque<ServerProcess> nodes(2);
  for (int i = 0; i < 2; ++i) {
    std::string log;
    // Port 0 lets the system pick a free port, read back later through port(). The ids are n1 for
    // index 0 and n2 for index 1.
    ASSERT_TRUE(nodes[i].Start(TRUCO_SERVER_PROGRAM,
                               {"--rooms", "--port", "0", "--rooms-secret", kSecret, "--log-level", "error", "--cluster",
                                redis.Url(), "--node-id", "n" + std::to_string(i + 1), "--cluster-lease-ms",
                                std::to_string(kLeaseMs)},
                               &log))
        << log;
  }
  // Asked of the second node, so both are known to share the directory before any room is made.
  ASSERT_TRUE(rooms::testing::Eventually([&] {
    auto d = DirectoryOf(nodes[1].port());
    return d.contains("nodes") && d.at("nodes").as_int64() == 2 && d.at("available").as_bool();
  }));

  engine::Dispatcher dispatcher;
  net::IoThread io;
  io.Start();
  auto url = [&](int i) { return "ws://127.0.0.1:" + std::to_string(nodes[i].port()) + "/rooms"; };
  auto wait = [&](auto condition) { return engine::testing::PumpUntil(dispatcher, condition); };
  // Growing a deque at its end leaves references to its elements valid, and connect hands out such
  // references.
  std::deque<rooms::RoomClient> clients;
  auto connect = [&](const std::string& user, int node) -> rooms::RoomClient& {
    auto& c = clients.emplace_back(dispatcher, io);
    EXPECT_TRUE(c.Connect(url(node), Ticket(user), user));
    EXPECT_TRUE(wait([&] { return c.IsConnectedAndReady(); }));
    return c;
  };
  rooms::RoomOptions table;
  table.maxPlayers = 4;
  auto& doomed = connect("a", 0);
  ASSERT_TRUE(doomed.CreateRoom("on-n1", table));
  auto& survivor = connect("b", 1);
  ASSERT_TRUE(survivor.CreateRoom("on-n2", table));
  ASSERT_TRUE(wait([&] { return doomed.InRoom() && survivor.InRoom(); }));
  // The watcher sits on the surviving node, so it can learn of on-n1 only through the shared
  // directory.
  auto& watcher = connect("w", 1);
  ASSERT_TRUE(watcher.JoinLobby());
  auto listed = [&](const std::string& name) {
    for (const auto& r : watcher.RoomList())
      if (r.name == name) return true;
    return false;
  };
  ASSERT_TRUE(wait([&] { return listed("on-n1") && listed("on-n2"); }));

  // SIGKILL cannot be caught, so the node has no chance to withdraw its rooms; they go when its
  // lease runs out.
  nodes[0].Kill();
  // The limit below is 1000 + 1500 = 2500 ms from here: one lease, one second of lobby refresh and
  // half a second of slack.
  const auto killed = std::chrono::steady_clock::now();
  ASSERT_TRUE(wait([&] { return !listed("on-n1"); }));
  // The lease from its last renewal, plus the lobby's refresh (1 s).
  EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::milliseconds(kLeaseMs + 1500));
  EXPECT_TRUE(listed("on-n2"));
  EXPECT_TRUE(survivor.InRoom());
  ASSERT_TRUE(wait([&] { return !doomed.IsConnected(); }));
  ASSERT_TRUE(rooms::testing::Eventually([&] { return DirectoryOf(nodes[1].port()).at("nodes").as_int64() == 1; }));
  // The clients use the I/O thread, so they go before it stops.
  clients.clear();
  io.Stop();
}

}  // namespace
}  // namespace e2e
