// Three room nodes sharing a directory in a real redis-server, each a real
// server on a loopback port, with the client SDK: lobbies list every node's
// rooms, joins go to the room's node by redirect (with the same ticket) and
// keep the room's order, new rooms go to a less-loaded node, a node that dies
// leaves with its rooms, and a Redis outage refuses new rooms until the nodes
// have written theirs again.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>

#include "platform/engine/core/Debug.h"
#include "platform/net/HttpServer.h"
#include "platform/rooms/client/RoomClient.h"
#include "platform/rooms/server/RedisRoomDirectory.h"
#include "platform/rooms/server/RoomServer.h"
#include "tests/platform/engine/core/PumpUntil.h"
#include "tests/platform/rooms/Eventually.h"
#include "tests/platform/rooms/RedisServer.h"
#include "tests/platform/rooms/RoomHarness.h"

namespace rooms {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;
constexpr const char* kSecret = "cluster-secret";
// Sets the directory lease and the time bounds of the tests: a new room must be listed within one
// lease (1500 ms), and a killed node's room must be gone within two (3000 ms).
constexpr int kLeaseMs = 1500;

// Turns the callbacks into data that a test can wait on and compare. Each failure keeps its
// request kind and its code, as in "join room_not_found", and drops the message text. Event
// contents are read with AsInt, so tests raise integers only.
struct Recorder : RoomClientListener {
  std::vector<std::string> failures;
  std::vector<std::string> events;  // "from:value", in arrival order
  int disconnects = 0;
  int connects = 0;
  void OnConnectedToMaster() override { ++connects; }
  void OnDisconnected(DisconnectCause, const std::string&) override { ++disconnects; }
  void OnCreateRoomFailed(const std::string& code, const std::string&) override { failures.push_back("create " + code); }
  void OnJoinRoomFailed(const std::string& code, const std::string&) override { failures.push_back("join " + code); }
  void OnJoinRandomFailed(const std::string& code, const std::string&) override { failures.push_back("random " + code); }
  void OnEvent(int, const Value& content, int sender) override {
    events.push_back(std::to_string(sender) + ":" + std::to_string(content.AsInt()));
  }
};

class RoomClusterTest : public ::testing::Test {
 protected:
  struct Node {
    std::shared_ptr<RedisRoomDirectory> directory;
    std::shared_ptr<RoomServer> rooms;
    std::unique_ptr<net::HttpServer> http;
    std::string url;
  };
  struct Client {
    std::unique_ptr<RoomClient> client;
    std::unique_ptr<Recorder> recorder;
    // Lets c->InRoom() ask the RoomClient while c.recorder reads what its callbacks have left.
    RoomClient* operator->() { return client.get(); }
  };

  void SetUp() override {
    engine::Debug::SetThreshold(engine::LogSeverity::Error);
    std::string why;
    if (!redis_.Start(&why)) {
      // With no redis-server on the machine the tests are skipped. If it is installed, or CI is
      // set, a failed start is a failure, so a broken CI setup can't pass as a skip.
      if (testing::RedisServer::Installed() || std::getenv("CI")) FAIL() << "redis-server did not start: " << why;
      GTEST_SKIP() << why;
    }
    for (int i = 1; i <= 3; ++i) StartNode("n" + std::to_string(i));
    // StartNode only waits for the node's own directory to be available, and n1 starts before the
    // others exist. Each node must count all three here, or a test could begin while one still has
    // a partial view of the cluster.
    ASSERT_TRUE(Eventually([&] {
      for (auto& n : nodes_)
        if (n.directory->Stats().nodes != 3) return false;
      return true;
    }));
    io_.Start();
  }
  void TearDown() override {
    // Clients go first, while the servers and the I/O thread they use still run. A node that a
    // test has killed passes through StopNode as well, so its HTTP server and its rooms are
    // stopped twice.
    clients_.clear();
    for (auto& n : nodes_) StopNode(n);
    io_.Stop();
  }

  void StartNode(const std::string& id) {
    Node& node = nodes_.emplace_back();
    RedisDirectoryOptions d;
    std::string error;
    d.redis = *RedisUrl::Parse(redis_.Url(), &error);
    d.nodeId = id;
    d.leaseMs = kLeaseMs;
    d.timeoutMs = 200;
    node.directory = std::make_shared<RedisRoomDirectory>(d);
    RoomServerOptions options;
    options.ticketSecret = kSecret;
    options.tickMs = 10;
    options.limits.lobbyRefreshMs = 50;  // the lobby's own pace, apart from the directory's
    // Low enough for one account to hit it with a second create. The other tests therefore use a
    // separate account for each room they make.
    options.limits.maxRoomsPerAccount = 1;
    options.directory = node.directory;
    node.rooms = std::make_shared<RoomServer>(options);
    node.rooms->Start();
    node.http = std::make_unique<net::HttpServer>(net::HttpServerOptions{});
    node.http->SetWebSocketHandler("/rooms", node.rooms);
    // The port is read only after the server has started, and the public URL is built from it. The
    // directory gets that URL before its own Start, since the other nodes send clients to it.
    ASSERT_TRUE(node.http->Start(&error)) << error;
    node.url = "ws://127.0.0.1:" + std::to_string(node.http->Port()) + "/rooms";
    node.directory->SetPublicUrl(node.url);
    node.directory->Start();
    ASSERT_TRUE(node.directory->WaitAvailable(20s)) << id;
  }
  // As a crash: its connections end, nothing is taken out of the directory.
  void KillNode(Node& node) {
    // Comes before the rooms stop, so that closing them can't reach the directory as an orderly
    // shutdown would.
    node.directory->Abandon();
    node.http->Stop(200ms);
    node.rooms->Stop();
  }
  void StopNode(Node& node) {
    if (node.http) node.http->Stop(200ms);
    // The rooms stop before their directory, which is thus still running for whatever their
    // shutdown has to tell it.
    node.rooms->Stop();
    node.directory->Stop();
  }

  // Client state and callbacks advance through the dispatcher, so conditions on a client wait
  // here. Eventually has no dispatcher and serves for conditions on the nodes' directories alone.
  bool WaitUntil(const std::function<bool()>& condition) { return engine::testing::PumpUntil(dispatcher_, condition); }

  // The node argument is an index from zero, while ids and the comments in the tests count from
  // one: Connect("p2", 2) reaches n3. On return the client is ready to send requests, unless an
  // expectation has failed.
  Client& Connect(const std::string& user, int node) {
    auto& c = clients_.emplace_back();
    c.client = std::make_unique<RoomClient>(dispatcher_, io_);
    c.recorder = std::make_unique<Recorder>();
    // Added before Connect, so that the first connection is counted too and a test can expect
    // connects to be exactly 1.
    c.client->AddListener(c.recorder.get());
    EXPECT_TRUE(c.client->Connect(nodes_[node].url, TestTicket(user, kSecret), user));
    EXPECT_TRUE(WaitUntil([&] { return c->IsConnectedAndReady(); })) << user;
    return c;
  }
  Client& Watcher(int node) {
    Client& w = Connect("watcher" + std::to_string(node), node);
    EXPECT_TRUE(w->JoinLobby());
    EXPECT_TRUE(WaitUntil([&] { return w->InLobby(); }));
    return w;
  }
  // Null when the room isn't listed, which is also how a test sees it disappear. Callers look the
  // room up again after each wait instead of keeping the pointer, as the list changes while the
  // dispatcher runs.
  static const RoomInfo* Listed(Client& c, const std::string& name) {
    for (const auto& r : c->RoomList())
      if (r.name == name) return &r;
    return nullptr;
  }
  static RoomOptions Table(int maxPlayers = 4) {
    RoomOptions o;
    o.maxPlayers = maxPlayers;
    o.playerTtlMs = 0;
    o.customProperties = {{"modalidade", Value(2)}, {"melhorde", Value(3)}};
    // Only modalidade is offered to lobbies. Leaving melhorde out lets a test check that a listing
    // made on another node keeps to this choice.
    o.lobbyProperties = {"modalidade"};
    return o;
  }

  testing::RedisServer redis_;
  // A deque, like clients_ below, because emplace_back leaves references to its elements valid.
  // Tests hold several Client& while connecting more, and a vector could move them.
  std::deque<Node> nodes_;
  engine::Dispatcher dispatcher_;
  net::IoThread io_;
  std::deque<Client> clients_;
};

TEST_F(RoomClusterTest, ARoomOnOneNodeIsListedJoinedAndPlayedFromTheOthersInOrder) {
  Client& watcher = Watcher(2);
  Client& master = Connect("p1", 0);
  ASSERT_TRUE(master->CreateRoom("mesa", Table()));
  ASSERT_TRUE(WaitUntil([&] { return master->InRoom(); }));
  const auto listedAt = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitUntil([&] { return Listed(watcher, "mesa") != nullptr; }));
  // Within a lease: the change message, not the lease, carries it.
  EXPECT_LT(std::chrono::steady_clock::now() - listedAt, std::chrono::milliseconds(kLeaseMs));
  EXPECT_EQ(Listed(watcher, "mesa")->customProperties.at("modalidade"), Value(2));
  EXPECT_EQ(Listed(watcher, "mesa")->customProperties.count("melhorde"), 0u);

  // By name from node 3 and node 2, at random from node 3: each ends on node 1.
  Client& byName = Connect("p2", 2);
  // True means only that the request was accepted for sending. The outcome comes later, as InRoom
  // or as a failure callback, so the three joins here may overlap and are awaited together.
  ASSERT_TRUE(byName->JoinRoom("mesa"));
  Client& second = Connect("p3", 1);
  ASSERT_TRUE(second->JoinRoom("mesa"));
  Client& random = Connect("p4", 2);
  ASSERT_TRUE(random->JoinRandomRoom({{"modalidade", Value(2)}}, 4));
  std::vector<Client*> all{&master, &byName, &second, &random};
  ASSERT_TRUE(WaitUntil([&] {
    for (auto* c : all)
      if (!(*c)->InRoom()) return false;
    return true;
  }));
  for (auto* c : all) {
    // After a redirect the client reports the address of the node that holds the room, so this
    // shows where each one ended up, whichever node it first connected to.
    EXPECT_EQ((*c)->Url(), nodes_[0].url);
    EXPECT_EQ((*c)->CurrentRoom()->name, "mesa");
    EXPECT_EQ(c->recorder->connects, 1) << "a redirect makes no second connection callback";
    EXPECT_TRUE(c->recorder->failures.empty());
  }
  ASSERT_TRUE(WaitUntil([&] { return Listed(watcher, "mesa") && Listed(watcher, "mesa")->playerCount == 4; }));

  // Interleaved traffic from the four: every member gets all of it, in one order.
  constexpr int kEach = 40;
  // Target::All includes the sender, so each member receives 4 * 40 = 160 events, its own among
  // them.
  for (int i = 0; i < kEach; ++i)
    for (auto* c : all) (*c)->RaiseEvent(1, Value(i), Target::All);
  ASSERT_TRUE(WaitUntil([&] {
    for (auto* c : all)
      if (c->recorder->events.size() < 4u * kEach) return false;
    return true;
  }));
  for (auto* c : all) {
    // The master's record serves as the reference: equal vectors mean that all four saw the same
    // interleaving, not just the same set of events.
    EXPECT_EQ(c->recorder->events, master.recorder->events);
    std::map<std::string, int> next;
    for (const auto& e : c->recorder->events) {
      const auto colon = e.find(':');
      // A sender's counter starts at 0 and must match each value in turn. After "2:0" and "2:1" it
      // stands at 2, so "2:3" would fail; a lost, repeated or swapped event shows up the same way.
      EXPECT_EQ(std::stoi(e.substr(colon + 1)), next[e.substr(0, colon)]++) << "per-sender order";
    }
  }
}

TEST_F(RoomClusterTest, NewRoomsGoToALessLoadedNodeAndRandomJoinsFindThem) {
  std::vector<Client*> owners;
  for (int i = 0; i < 3; ++i) {
    Client& c = Connect("owner" + std::to_string(i), 0);
    ASSERT_TRUE(c->CreateRoom("", Table()));
    // Each owner is in its room before the next one creates, so the loads the node compares are
    // settled: 0, then 1, then 2 rooms of its own.
    ASSERT_TRUE(WaitUntil([&] { return c->InRoom(); }));
    owners.push_back(&c);
  }
  // Node 1 had two rooms and the others none: the third went elsewhere.
  EXPECT_EQ((*owners[0])->Url(), nodes_[0].url);
  // With one room against none, the second create still stays: a lead of one room doesn't move it,
  // a lead of two does.
  EXPECT_EQ((*owners[1])->Url(), nodes_[0].url);
  EXPECT_NE((*owners[2])->Url(), nodes_[0].url);
  EXPECT_TRUE(owners[2]->recorder->failures.empty());

  // No room on node 2 or 3 but the one redirected there: a random join from
  // a node with no match of its own finds one on another node.
  const int seekerNode = (*owners[2])->Url() == nodes_[1].url ? 2 : 1;
  // The seeker's node holds none of the three rooms, so all of them are remote to it. Without this
  // wait the random join could run before its directory knew them and find no match.
  ASSERT_TRUE(Eventually([&] { return nodes_[seekerNode].directory->RemoteRooms().size() == 3; }));
  Client& seeker = Connect("seeker", seekerNode);
  ASSERT_TRUE(seeker->JoinRandomRoom({{"modalidade", Value(2)}}, 4));
  // Waiting for either outcome makes a refusal fail at once with its code, instead of running into
  // the timeout.
  ASSERT_TRUE(WaitUntil([&] { return seeker->InRoom() || !seeker.recorder->failures.empty(); }));
  ASSERT_TRUE(seeker->InRoom()) << seeker.recorder->failures.front();
  EXPECT_NE(seeker->Url(), nodes_[seekerNode].url);
  Client& none = Connect("picky", 1);
  ASSERT_TRUE(none->JoinRandomRoom({{"modalidade", Value(3)}}, 4));
  ASSERT_TRUE(WaitUntil([&] { return !none.recorder->failures.empty(); }));
  EXPECT_EQ(none.recorder->failures.front(), "random no_match");
}

TEST_F(RoomClusterTest, ACreateRefusedByANodesOwnLimitsLeavesTheNameFree) {
  Client& maker = Connect("maker", 0);
  RoomOptions lingering = Table();
  lingering.emptyRoomTtlMs = 60000;  // still the maker's once it is left
  ASSERT_TRUE(maker->CreateRoom("first", lingering));
  ASSERT_TRUE(WaitUntil([&] { return maker->InRoom(); }));
  ASSERT_TRUE(maker->LeaveRoom());
  ASSERT_TRUE(WaitUntil([&] { return maker->State() == ClientState::ConnectedToMaster; }));
  ASSERT_TRUE(maker->CreateRoom("second", Table()));  // one room per account
  ASSERT_TRUE(WaitUntil([&] { return !maker.recorder->failures.empty(); }));
  // The refusal has to come from the account limit. A name_taken here would mean that the name was
  // already held, and the rest of the test would prove nothing.
  EXPECT_NE(maker.recorder->failures.front(), "create name_taken");
  Client& other = Connect("other", 1);
  // Made from another node, so it succeeds only if the refused create left no claim on "second" in
  // the shared directory.
  ASSERT_TRUE(other->CreateRoom("second", Table()));
  ASSERT_TRUE(WaitUntil([&] { return other->InRoom() || !other.recorder->failures.empty(); }));
  EXPECT_TRUE(other->InRoom()) << other.recorder->failures.front();
}

TEST_F(RoomClusterTest, ANodeKilledLeavesTheDirectoryWithinItsLeaseAndTheOthersRoomsStay) {
  Client& watcher = Watcher(2);
  Client& here = Connect("p1", 0);
  ASSERT_TRUE(here->CreateRoom("stays", Table()));
  Client& there = Connect("p2", 1);
  ASSERT_TRUE(there->CreateRoom("dies", Table()));
  ASSERT_TRUE(WaitUntil([&] { return Listed(watcher, "stays") && Listed(watcher, "dies"); }));

  KillNode(nodes_[1]);
  // Taken after KillNode returns, so the time spent stopping the servers doesn't count against the
  // bound of 3000 ms.
  const auto killed = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitUntil([&] { return Listed(watcher, "dies") == nullptr; }));
  EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::milliseconds(2 * kLeaseMs));
  ASSERT_TRUE(WaitUntil([&] { return there.recorder->disconnects == 1; }));
  EXPECT_TRUE(Listed(watcher, "stays"));
  EXPECT_TRUE(here->InRoom());
  // A join for the dead room is refused in words, from any node.
  Client& late = Connect("p3", 2);
  ASSERT_TRUE(late->JoinRoom("dies"));
  ASSERT_TRUE(WaitUntil([&] { return !late.recorder->failures.empty(); }));
  EXPECT_EQ(late.recorder->failures.front(), "join room_not_found");
}

TEST_F(RoomClusterTest, WithRedisGoneNewRoomsAreRefusedThenTheNodesRebuildTheDirectory) {
  Client& watcher = Watcher(2);
  Client& owner = Connect("p1", 0);
  ASSERT_TRUE(owner->CreateRoom("mesa", Table()));
  ASSERT_TRUE(WaitUntil([&] { return Listed(watcher, "mesa") != nullptr; }));

  redis_.Kill();
  // The node has to notice the outage first, so that the create below meets a directory already
  // known to be unavailable.
  ASSERT_TRUE(Eventually([&] { return !nodes_[0].directory->Available(); }));
  Client& refused = Connect("p2", 0);
  ASSERT_TRUE(refused->CreateRoom("nova", Table()));
  ASSERT_TRUE(WaitUntil([&] { return !refused.recorder->failures.empty(); }));
  EXPECT_EQ(refused.recorder->failures.front(), "create directory_unavailable");
  // The room on its node goes on meanwhile.
  Client& guest = Connect("p3", 0);
  ASSERT_TRUE(guest->JoinRoom("mesa"));
  ASSERT_TRUE(WaitUntil([&] { return guest->InRoom(); }));

  std::string why;
  // The nodes got their Redis URL once, in StartNode, so they can only reconnect if the server
  // comes back at the same address.
  ASSERT_TRUE(redis_.Start(&why)) << why;  // empty: everything is written again
  ASSERT_TRUE(Eventually([&] {
    for (auto& n : nodes_)
      if (!n.directory->Available() || n.directory->Stats().nodes != 3) return false;
    return true;
  }));
  // The guest joined during the outage, so a count of 2 shows that the node wrote the room's
  // present state, not the one from before Redis died.
  ASSERT_TRUE(WaitUntil([&] { return Listed(watcher, "mesa") && Listed(watcher, "mesa")->playerCount == 2; }));
  Client& later = Connect("p4", 1);
  ASSERT_TRUE(later->JoinRoom("mesa"));
  ASSERT_TRUE(WaitUntil([&] { return later->InRoom(); }));
  EXPECT_EQ(later->Url(), nodes_[0].url);
  ASSERT_TRUE(refused->CreateRoom("nova", Table()));
  // The first refusal is still on record, so only a second entry would mean a new failure.
  ASSERT_TRUE(WaitUntil([&] { return refused->InRoom() || refused.recorder->failures.size() > 1; }));
  EXPECT_EQ(refused.recorder->failures.size(), 1u);
}

}  // namespace
}  // namespace rooms
