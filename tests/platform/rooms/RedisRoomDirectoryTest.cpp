// The Redis room directory with two and three nodes on a real redis-server:
// names claimed once across nodes, entries seen by the other nodes, a node
// that stops renewing leaves with its rooms, and a Redis that goes away and
// comes back empty is filled again from the nodes' own rooms.

#include "platform/rooms/server/RedisRoomDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/engine/core/Debug.h"
#include "tests/platform/rooms/Eventually.h"
#include "tests/platform/rooms/RedisServer.h"

namespace rooms {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;

// Each node of the tests runs with this lease. The test of a dead node allows twice as much, 1600
// ms, for its rooms to vanish.
constexpr int kLeaseMs = 800;

class RedisRoomDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Debug::SetThreshold(engine::LogSeverity::Error);
    std::string why;
    // A missing server skips the tests only on a machine without the binary and outside CI. Where
    // it is installed, or CI is set, the same failure is an error, so a broken setup can't pass as
    // a skip.
    if (!redis_.Start(&why)) {
      if (testing::RedisServer::Installed() || std::getenv("CI")) FAIL() << "redis-server did not start: " << why;
      GTEST_SKIP() << why;
    }
  }

  // Starts a node against the shared server and waits until it is available. Each node sits behind
  // its own unique_ptr, so the returned reference stays valid when later calls make nodes_ grow.
  RedisRoomDirectory& Node(const std::string& id) {
    RedisDirectoryOptions o;
    std::string error;
    o.redis = *RedisUrl::Parse(redis_.Url(), &error);
    o.nodeId = id;
    o.publicUrl = "ws://127.0.0.1:1/" + id;
    o.leaseMs = kLeaseMs;
    o.timeoutMs = 200;
    auto& node = nodes_.emplace_back(std::make_unique<RedisRoomDirectory>(o));
    node->Start();
    EXPECT_TRUE(node->WaitAvailable(20s)) << id;
    return *node;
  }

  static DirectoryEntry Entry(const std::string& name, int players) {
    DirectoryEntry e;
    e.name = name;
    e.players = players;
    e.maxPlayers = 4;
    e.properties = {{"modalidade", Value(1)}};
    return e;
  }
  // Compares the player count as well as the name, so an older entry doesn't end a wait: after a
  // second Publish with 3 players, a node that still shows 1 keeps waiting.
  static bool Lists(const RoomDirectory& d, const std::string& name, int players) {
    auto e = d.FindRemote(name);
    return e && e->players == players;
  }

  // Declared before nodes_, so it is destroyed after them: the nodes shut down while the server
  // can still answer.
  testing::RedisServer redis_;
  std::vector<std::unique_ptr<RedisRoomDirectory>> nodes_;
};

TEST_F(RedisRoomDirectoryTest, ANameIsClaimedOnceAndEveryOtherNodeSeesTheRoom) {
  auto& a = Node("a");
  auto& b = Node("b");
  auto& c = Node("c");
  // Node() waits only for the new node's own connection. Here the first and the last one must also
  // have noticed the others.
  ASSERT_TRUE(Eventually([&] { return a.Stats().nodes == 3 && c.Stats().nodes == 3; }));
  EXPECT_EQ(a.Reserve("mesa"), Reservation::Reserved);
  EXPECT_EQ(b.Reserve("mesa"), Reservation::Taken);
  EXPECT_EQ(c.Reserve("mesa"), Reservation::Taken);
  a.Publish(Entry("mesa", 1));
  ASSERT_TRUE(Eventually([&] { return Lists(b, "mesa", 1) && Lists(c, "mesa", 1); }));
  EXPECT_EQ(b.FindRemote("mesa")->node, "a");
  EXPECT_EQ(b.FindNode("a")->url, "ws://127.0.0.1:1/a");
  EXPECT_FALSE(a.FindRemote("mesa"));  // its own rooms are not remote to it
  a.Publish(Entry("mesa", 3));
  ASSERT_TRUE(Eventually([&] { return Lists(c, "mesa", 3); }));
  // Several changes may have gathered by now, so the test looks for the name among them and
  // doesn't compare the whole list.
  auto changes = c.TakeRemoteChanges();
  EXPECT_NE(std::find(changes.begin(), changes.end(), "mesa"), changes.end());

  a.Remove("mesa");
  ASSERT_TRUE(Eventually([&] { return !b.FindRemote("mesa") && !c.FindRemote("mesa"); }));
  // The node refused before gets the name now, so Remove gives up the claim as well as the entry.
  EXPECT_EQ(b.Reserve("mesa"), Reservation::Reserved);
}

TEST_F(RedisRoomDirectoryTest, NewRoomsGoToAClearlyLessLoadedNode) {
  auto& a = Node("a");
  auto& b = Node("b");
  a.ReportLoad(10, 40, 40);
  b.ReportLoad(9, 36, 36);
  // Reports reach the other node with a delay. Both sides must show the new figures before the
  // choice below means anything.
  ASSERT_TRUE(Eventually([&] { return b.FindNode("a") && b.FindNode("a")->rooms == 10; }));
  ASSERT_TRUE(Eventually([&] { return a.FindNode("b") && a.FindNode("b")->rooms == 9; }));
  EXPECT_FALSE(a.LessLoadedNode(10));  // one room apart: stays
  b.ReportLoad(3, 12, 12);
  ASSERT_TRUE(Eventually([&] { return a.FindNode("b")->rooms == 3; }));
  // Now it is 10 rooms against 3, which is far enough apart to send a new room to b. Seen from b,
  // with 3 of its own, a is no better choice.
  ASSERT_TRUE(a.LessLoadedNode(10));
  EXPECT_EQ(a.LessLoadedNode(10)->id, "b");
  EXPECT_FALSE(b.LessLoadedNode(3));
}

TEST_F(RedisRoomDirectoryTest, ANodeThatStopsRenewingLeavesWithItsRoomsWithinTheLease) {
  auto& a = Node("a");
  auto& b = Node("b");
  ASSERT_EQ(a.Reserve("a-room"), Reservation::Reserved);
  ASSERT_EQ(b.Reserve("b-room"), Reservation::Reserved);
  a.Publish(Entry("a-room", 2));
  b.Publish(Entry("b-room", 2));
  ASSERT_TRUE(Eventually([&] { return Lists(b, "a-room", 2) && Lists(a, "b-room", 2); }));

  a.Abandon();  // as kill -9 would: nothing removed, no more renewals
  auto gone = Eventually([&] { return !b.FindRemote("a-room"); });
  ASSERT_TRUE(gone);
  EXPECT_LT(gone->count(), kLeaseMs * 2);  // loose: the lease from its last renewal
  EXPECT_EQ(b.Stats().nodes, 1);
  // Once the lease is over the name is free again; the survivor's room stays.
  ASSERT_TRUE(Eventually([&] { return b.Reserve("a-room") == Reservation::Reserved; }));
  // A node that starts after the expiry learns of b-room too, so clearing a's entries did not
  // touch those of the survivor.
  auto& c = Node("c");
  ASSERT_TRUE(Eventually([&] { return Lists(c, "b-room", 2); }));
}

TEST_F(RedisRoomDirectoryTest, WhileRedisIsGoneNoNameIsClaimedThenTheNodesWriteTheirRoomsAgain) {
  auto& a = Node("a");
  auto& b = Node("b");
  ASSERT_EQ(a.Reserve("mesa"), Reservation::Reserved);
  a.Publish(Entry("mesa", 2));
  ASSERT_TRUE(Eventually([&] { return Lists(b, "mesa", 2); }));

  redis_.Kill();
  // Both nodes must have noticed the loss first; until then Reserve could still be trying the dead
  // connection.
  ASSERT_TRUE(Eventually([&] { return !a.Available() && !b.Available(); }));
  EXPECT_EQ(b.Reserve("other"), Reservation::Unavailable);
  a.Publish(Entry("mesa", 3));  // kept, and written once Redis is back

  std::string why;
  ASSERT_TRUE(redis_.Start(&why)) << why;  // empty, as after a crash
  ASSERT_TRUE(Eventually([&] { return a.Available() && b.Available(); }));
  // The new server holds nothing and b last saw 2 players, so a count of 3 can only come from a
  // writing its room again, with the update published during the outage.
  ASSERT_TRUE(Eventually([&] { return Lists(b, "mesa", 3); }));
  EXPECT_EQ(b.Reserve("mesa"), Reservation::Taken);
  // Lower bounds, because a slow machine may see more failed tries or reconnects than the one this
  // test causes.
  EXPECT_GE(a.Stats().rebuilds, 2u);
  EXPECT_GE(a.Stats().failures, 1u);
}

TEST(RedisUrlTest, ParsesWhatOperatorsWrite) {
  std::string error;
  auto full = RedisUrl::Parse("redis://:s3cret@cache.local:6380/2", &error);
  ASSERT_TRUE(full) << error;
  EXPECT_EQ(full->host, "cache.local");
  EXPECT_EQ(full->port, 6380);
  EXPECT_EQ(full->password, "s3cret");
  EXPECT_EQ(full->database, 2);
  // Display must leave the password out, so that the text can be shown without giving it away.
  EXPECT_EQ(full->Display().find("s3cret"), std::string::npos);
  auto bare = RedisUrl::Parse("redis://10.0.0.5", &error);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->port, 6379);
  // In order: another scheme, a port of zero, a port above 65535, and a database that is not a
  // number.
  for (const char* bad : {"http://x", "redis://h:0", "redis://h:99999", "redis://h:1/x"})
    EXPECT_FALSE(RedisUrl::Parse(bad, &error)) << bad;
}

}  // namespace
}  // namespace rooms
