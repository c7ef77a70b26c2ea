// The client SDK against a real room server on a loopback port: several
// clients, properties, remote calls, events, objects and ownership, then the
// faults (cut sockets, rejoin, empty rooms, refused calls, bad frames).

#include "platform/rooms/client/RoomClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <functional>
#include <map>
#include <thread>

#include "platform/net/HttpServer.h"
#include "platform/net/WebSocketClient.h"
#include "platform/rooms/server/RoomServer.h"
#include "tests/platform/engine/core/PumpUntil.h"
#include "tests/platform/rooms/RoomHarness.h"

namespace rooms {
namespace {

using namespace std::chrono_literals;
// Signs the test tickets and is given to the server as its ticket secret; a ticket signed with
// anything else is refused at login.
constexpr const char* kSecret = "loopback-secret";

// Remembers every callback as a line, in order.
class Recorder : public RoomClientListener {
 public:
  // The tests compare these lines as exact text, so a change of wording in a callback below must
  // be made in the tests too.
  std::vector<std::string> lines;
  // Kept apart from lines, so that a test can compare the whole sequence of remote calls without
  // other callbacks in between.
  std::vector<std::string> rpcs;  // "method from=N"
  std::vector<NetworkObject> instantiated;
  int disconnects = 0;
  DisconnectCause cause = DisconnectCause::None;

  // Matches a whole line, never a part of one: "gone 1" is not found in "gone 10".
  bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  void OnConnectedToMaster() override { lines.push_back("connected"); }
  void OnDisconnected(DisconnectCause c, const std::string&) override {
    ++disconnects;
    cause = c;
    lines.push_back(std::string("disconnected ") + DisconnectCauseName(c));
  }
  void OnJoinedLobby() override { lines.push_back("lobby"); }
  void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) override {
    for (const auto& r : rooms) lines.push_back("list " + r.name + " " + std::to_string(r.playerCount));
  }
  void OnCreatedRoom() override { lines.push_back("created"); }
  void OnJoinedRoom() override { lines.push_back("joined"); }
  void OnJoinRoomFailed(const std::string& code, const std::string&) override { lines.push_back("join failed " + code); }
  void OnLeftRoom() override { lines.push_back("left room"); }
  void OnPlayerEnteredRoom(const Player& p) override { lines.push_back("entered " + std::to_string(p.actorNumber)); }
  void OnPlayerLeftRoom(const Player& p) override {
    // One callback serves both cases: a cut player who may still return is "inactive", one removed
    // from the room is "gone".
    lines.push_back(std::string(p.isInactive ? "inactive " : "gone ") + std::to_string(p.actorNumber));
  }
  void OnMasterClientSwitched(const Player& p) override { lines.push_back("master " + std::to_string(p.actorNumber)); }
  void OnRoomPropertiesUpdate(const ValueMap& changed, int by) override {
    // Writes a line for each changed key, so a test can wait for one property whatever else
    // changed with it. Values appear with their type tag, as in {"i":5}.
    for (const auto& [k, v] : changed) lines.push_back("room prop " + k + "=" + v.DebugString() + " by " + std::to_string(by));
  }
  void OnPlayerPropertiesUpdate(const Player& p, const ValueMap& changed, int by) override {
    for (const auto& [k, v] : changed)
      lines.push_back("player prop " + std::to_string(p.actorNumber) + " " + k + " by " + std::to_string(by));
  }
  void OnNetworkInstantiate(const NetworkObject& o) override { instantiated.push_back(o); }
  void OnNetworkDestroy(const NetworkObject& o) override { lines.push_back("destroyed " + std::to_string(o.viewId)); }
  void OnOwnershipTransferred(const NetworkObject& o, int previous) override {
    lines.push_back("owner " + std::to_string(o.viewId) + " " + std::to_string(previous) + "->" + std::to_string(o.ownerActor));
  }
  void OnRpc(const NetworkObject&, const std::string& method, const ValueArray& args, int sender) override {
    // Only the first argument is recorded, which is enough for the tests to number their calls.
    rpcs.push_back(method + " from=" + std::to_string(sender) + (args.empty() ? "" : " " + args[0].DebugString()));
  }
  void OnEvent(int code, const Value& content, int sender) override {
    lines.push_back("event " + std::to_string(code) + " " + content.DebugString() + " from " + std::to_string(sender));
  }
  void OnError(const std::string& op, const std::string& code, const std::string& message) override {
    lines.push_back("error " + op + " " + code);
    errorMessages.push_back(message);
  }
  std::vector<std::string> errorMessages;
};

class RoomClientTest : public ::testing::Test {
 protected:
  // The room server runs before the HTTP server can pass it a socket, and the address is put
  // together last because the port is known only after the HTTP server has started.
  void SetUp() override {
    RoomServerOptions options;
    options.ticketSecret = kSecret;
    options.tickMs = 10;
    // Below the transport's 16384 bytes on purpose. A frame of 5000 bytes gets an error from the
    // room server and the connection lives on, while one of 20000 makes the transport close it.
    options.limits.maxMessageBytes = 4096;
    options.limits.lobbyRefreshMs = 20;
    // The large lobby test leaves 80 open rooms to each account, with about 224,000 bytes of
    // property values, so this limit and the next are set well above that.
    options.limits.maxRoomsPerAccount = 1000;
    options.limits.maxAccountBytes = 16u << 20;
    // Bursts of calls here test order, not the rate limit (tested on the manager).
    options.limits.messageBurst = 2000;
    rooms_ = std::make_shared<RoomServer>(options);
    rooms_->Start();
    net::HttpServerOptions http;
    http.maxWebSocketMessageBytes = 16384;
    // Several I/O threads, so frames for one connection are handed over from
    // other connections' threads, as on a loaded server.
    http.threads = 4;
    server_ = std::make_unique<net::HttpServer>(http);
    server_->SetWebSocketHandler("/rooms", rooms_);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    url_ = "ws://127.0.0.1:" + std::to_string(server_->Port()) + "/rooms";
    io_.Start();
  }
  // The clients go first, while the servers and the I/O thread they use still run; the I/O thread
  // stops last.
  void TearDown() override {
    clients_.clear();
    server_->Stop(500ms);
    rooms_->Stop();
    io_.Stop();
  }

  struct Client {
    std::unique_ptr<RoomClient> client;
    std::unique_ptr<Recorder> recorder;
    // Lets c->JoinRoom() reach the client while c.recorder stays the recorder. Through a Client
    // pointer this takes (*c)->.
    RoomClient* operator->() { return client.get(); }
  };

  // Drains the dispatcher until the condition holds; false only on a hang.
  bool WaitUntil(const std::function<bool()>& condition) { return engine::testing::PumpUntil(dispatcher_, condition); }

  // The listener is added before Connect, so the recorder misses no callback. The checks are
  // EXPECT because ASSERT works only in functions that return void.
  Client& Connect(const std::string& user) {
    auto& c = clients_.emplace_back();
    c.client = std::make_unique<RoomClient>(dispatcher_, io_);
    c.recorder = std::make_unique<Recorder>();
    c.client->AddListener(c.recorder.get());
    EXPECT_TRUE(c.client->Connect(url_, TestTicket(user, kSecret), user));
    EXPECT_TRUE(WaitUntil([&] { return c.client->IsConnectedAndReady(); })) << user;
    return c;
  }

  // Returns only once the client is in the room, so players joined one after the other get their
  // actor numbers in that order. The other members may hear of the newcomer later.
  Client& Join(const std::string& user, const std::string& room) {
    Client& c = Connect(user);
    EXPECT_TRUE(c->JoinRoom(room));
    EXPECT_TRUE(WaitUntil([&] { return c->InRoom(); })) << user;
    return c;
  }

  Client& Create(const std::string& user, const std::string& room, RoomOptions options) {
    Client& c = Connect(user);
    EXPECT_TRUE(c->CreateRoom(room, options));
    EXPECT_TRUE(WaitUntil([&] { return c->InRoom(); })) << user;
    return c;
  }

  engine::Dispatcher dispatcher_;
  net::IoThread io_;
  std::shared_ptr<RoomServer> rooms_;
  std::unique_ptr<net::HttpServer> server_;
  std::string url_;
  // A deque, because the helpers return references to its elements and emplace_back must not move
  // them.
  std::deque<Client> clients_;
};

// With both times left at 0, a room closes when its last member leaves. Objects outlive their
// owner here, and both custom properties are also shown to the lobby.
RoomOptions TableOptions(int maxPlayers, int playerTtlMs = 0, int emptyTtlMs = 0) {
  RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.playerTtlMs = playerTtlMs;
  o.emptyRoomTtlMs = emptyTtlMs;
  o.keepObjectsOfLeaver = true;
  o.customProperties = {{"modalidade", Value(1)}, {"CurrentPlayers", Value(0)}};
  o.lobbyProperties = {"modalidade", "CurrentPlayers"};
  return o;
}

TEST_F(RoomClientTest, SixClientsShareStateCallsEventsAndObjects) {
  Client& master = Create("p1", "mesa", TableOptions(6));
  EXPECT_TRUE(master->IsMasterClient());
  std::vector<Client*> all{&master};
  for (int i = 2; i <= 5; ++i) all.push_back(&Join("p" + std::to_string(i), "mesa"));
  // Join waited for each newcomer's own view only; the master's copy of the room has to catch up
  // before it is used.
  ASSERT_TRUE(WaitUntil([&] { return master->CurrentRoom()->PlayerCount() == 5; }));
  // The clients stand in the order they joined, so index 3 is actor 4. The same step of one holds
  // for the actor numbers expected below.
  EXPECT_EQ((*all[3])->LocalActor(), 4);
  EXPECT_FALSE((*all[3])->IsMasterClient());
  EXPECT_EQ((*all[3])->MasterClient()->nickName, "p1");

  // Properties: everyone, the sender included, sees the change stamped.
  (*all[2])->SetRoomProperties({{"CurrentPlayers", Value(5)}});
  (*all[1])->SetPlayerProperties(2, {{"avatar", Value(7)}});
  // The stamps name the writers: the client at index 2 is actor 3, and the one at index 1 is actor
  // 2, who changes its own properties.
  ASSERT_TRUE(WaitUntil([&] {
    for (auto* c : all)
      if (!c->recorder->Has("room prop CurrentPlayers={\"i\":5} by 3") || !c->recorder->Has("player prop 2 avatar by 2"))
        return false;
    return true;
  }));

  // Objects with creation data, then remote calls to each kind of target, in order.
  ValueArray data{Value(12), Value(3), Value(false), Value("p2"), Value(""), Value(true), Value(""), Value(-1), Value()};
  int view = (*all[1])->Instantiate("PlayerBehaviourOnline", data);
  // The id is there as soon as the call returns, before the other members have seen the object:
  // the first one of actor 2 is 2001.
  EXPECT_EQ(view, 2001);
  ASSERT_TRUE(WaitUntil([&] {
    for (auto* c : all)
      if (c->recorder->instantiated.empty()) return false;
    return true;
  }));
  // The data must come through unchanged, with its empty strings, the negative number and the
  // value that holds nothing.
  EXPECT_EQ(master.recorder->instantiated[0].creationData, data);
  for (int i = 0; i < 20; ++i) (*all[1])->Rpc(view, "RpcPlayCard", Target::Others, {Value(i)});
  (*all[1])->Rpc(view, "RpcChatInline", Target::All, {Value("oi")});
  (*all[1])->Rpc(view, "RpcAskSyncGame", Target::Master, {});
  (*all[1])->Rpc(view, "RpcOnlyFour", Target::Actor, {}, 4);
  (*all[1])->RaiseEvent(1, Value(2), Target::All);
  // The event was sent after all the calls and serves as a marker: whoever has it already has
  // every call meant for it, so the lists can be compared without another wait.
  ASSERT_TRUE(WaitUntil([&] {
    for (auto* c : all)
      if (!c->recorder->Has("event 1 {\"i\":2} from 2")) return false;
    return true;
  }));
  // Actor 2 sent the calls and gets only the one to All. Actors 1 and 4 expect 20 + 1 + 1 = 22
  // lines, actors 3 and 5 expect 21.
  for (size_t i = 0; i < all.size(); ++i) {
    std::vector<std::string> expected;
    int actor = static_cast<int>(i) + 1;
    if (actor != 2)
      for (int k = 0; k < 20; ++k) expected.push_back("RpcPlayCard from=2 {\"i\":" + std::to_string(k) + "}");
    expected.push_back("RpcChatInline from=2 {\"s\":\"oi\"}");
    if (actor == 1) expected.push_back("RpcAskSyncGame from=2");
    if (actor == 4) expected.push_back("RpcOnlyFour from=2");
    EXPECT_EQ(all[i]->recorder->rpcs, expected) << "actor " << actor;
  }

  // The owner hands it to the master, then a late joiner sees the object as it is now.
  (*all[1])->TransferOwnership(view, 1);
  ASSERT_TRUE(WaitUntil([&] { return master.recorder->Has("owner 2001 2->1"); }));
  int masterView = master->Instantiate("Bot", {Value(101)});
  ASSERT_TRUE(WaitUntil([&] { return all[4]->recorder->instantiated.size() == 2; }));
  Client& late = Join("p6", "mesa");
  // No wait is needed here: by the time the client counts as in the room, the objects already
  // there have been announced to it.
  ASSERT_EQ(late.recorder->instantiated.size(), 2u);
  EXPECT_EQ(late.recorder->instantiated[0].viewId, view);
  // The owner is the present one, actor 1, although the id still carries the number of actor 2,
  // who made the object.
  EXPECT_EQ(late.recorder->instantiated[0].ownerActor, 1);
  EXPECT_EQ(late.recorder->instantiated[0].creationData, data);
  EXPECT_EQ(late.recorder->instantiated[1].viewId, masterView);
  ASSERT_TRUE(WaitUntil([&] { return master.recorder->Has("entered 6"); }));
}

// Every member sees the room's calls in one order, the sender's own included:
// a frame handed to the connection being served must not overtake frames
// handed to it before from other connections.
TEST_F(RoomClientTest, EveryMemberSeesCallsToAllInTheSameOrder) {
  Client& master = Create("p1", "ordem", TableOptions(3));
  Client& second = Join("p2", "ordem");
  Client& third = Join("p3", "ordem");
  std::vector<Client*> all{&master, &second, &third};
  ASSERT_TRUE(WaitUntil([&] { return master->CurrentRoom()->PlayerCount() == 3; }));
  // Each client calls through an object of its own, as a plain member may not call for the object
  // of another.
  std::vector<int> views;
  for (auto* c : all) views.push_back((*c)->Instantiate("PlayerBehaviourOnline", {}));
  ASSERT_TRUE(WaitUntil([&] {
    for (auto* c : all)
      if (c->recorder->instantiated.size() < 3) return false;
    return true;
  }));
  constexpr int kCalls = 300;
  for (int i = 0; i < kCalls; ++i)
    for (size_t k = 0; k < all.size(); ++k) (*all[k])->Rpc(views[k], "RpcChatInline", Target::All, {Value(i)});
  // Everyone receives its own calls too: 3 clients with 300 calls each make 900 lines per
  // recorder.
  ASSERT_TRUE(WaitUntil([&] {
    for (auto* c : all)
      if (c->recorder->rpcs.size() < kCalls * all.size()) return false;
    return true;
  }));
  // How the three senders interleave is left open; what must hold is that all three recorders have
  // the same sequence.
  EXPECT_EQ(second.recorder->rpcs, master.recorder->rpcs);
  EXPECT_EQ(third.recorder->rpcs, master.recorder->rpcs);
}

TEST_F(RoomClientTest, ForgedWritesAndSeatGrabsAreRefusedInWordsAndChangeNothing) {
  RoomOptions options = TableOptions(4, 5000);
  // A trailing star stands for any ending, so the write to serverPos3001 below falls under the
  // first entry.
  options.masterKeys = {"serverPos*", "GameStarted", "totalBid", "CurrentPlayers", "nicknames"};
  Client& master = Create("p1", "mesa", options);
  Client& forger = Join("p2", "mesa");
  Client& third = Join("p3", "mesa");
  EXPECT_EQ(forger->CurrentRoom()->masterKeys, options.masterKeys);
  int seat = third->Instantiate("PlayerBehaviourOnline", {});
  // Both clients must know the object first, since the forger names it and the master's copy is
  // read at the end.
  ASSERT_TRUE(WaitUntil([&] { return forger->FindObject(seat) && master->FindObject(seat); }));

  forger->SetRoomProperties({{"totalBid", Value(99999)}});
  forger->SetRoomProperties({{"serverPos3001", Value(1)}});
  forger->SetPlayerProperties(3, {{"avatar", Value(1)}});
  forger->TransferOwnership(seat, 1);  // its owner is still here
  // Four forbidden requests bring four errors. They arrive in the order of the requests, so the
  // first message is the one about totalBid.
  ASSERT_TRUE(WaitUntil([&] { return forger.recorder->errorMessages.size() == 4; }));
  EXPECT_TRUE(forger.recorder->Has("error props not_allowed"));
  EXPECT_TRUE(forger.recorder->Has("error own not_allowed"));
  EXPECT_EQ(forger.recorder->errorMessages[0], "only the room's master may write the property totalBid");

  // The master's write goes through; a marker behind it shows nothing forged arrived first.
  master->SetRoomProperties({{"totalBid", Value(200)}});
  // This write was sent after the refused ones had been answered. Once it has reached the third
  // client, a forged change would have shown up there as well.
  ASSERT_TRUE(WaitUntil([&] { return third->CurrentRoom()->customProperties.count("totalBid") > 0; }));
  EXPECT_EQ(third->CurrentRoom()->customProperties.at("totalBid"), Value(200));
  EXPECT_EQ(third->CurrentRoom()->customProperties.count("serverPos3001"), 0u);
  EXPECT_TRUE(third->CurrentRoom()->FindPlayer(3)->customProperties.empty());
  EXPECT_EQ(master->FindObject(seat)->ownerActor, 3);

  // Once its owner's connection is cut, any member gives the seat to the master.
  third->DropConnection();
  // The player time to live of 5000 ms keeps actor 3 in the room as inactive while the transfer is
  // tried.
  ASSERT_TRUE(WaitUntil([&] { return forger->CurrentRoom()->FindPlayer(3)->isInactive; }));
  forger->TransferOwnership(seat, 1);
  ASSERT_TRUE(WaitUntil([&] { return master->FindObject(seat)->ownerActor == 1; }));
  // Still the four errors from before: the request that was refused while the owner was connected
  // now passes.
  EXPECT_EQ(forger.recorder->errorMessages.size(), 4u);

  // What the backend asks before it takes a stake: is the account at this table.
  EXPECT_EQ(rooms_->SeatsFor("mesa", "p2"), 4);
  EXPECT_EQ(rooms_->SeatsFor("mesa", "p3"), 4);  // inactive, still seated
  EXPECT_FALSE(rooms_->SeatsFor("mesa", "p9"));
  EXPECT_FALSE(rooms_->SeatsFor("elsewhere", "p2"));
}

TEST_F(RoomClientTest, LobbyListsRoomsAndJoinRandomUsesTheFilter) {
  Client& watcher = Connect("vera");
  ASSERT_TRUE(watcher->JoinLobby());
  ASSERT_TRUE(WaitUntil([&] { return watcher->InLobby(); }));
  Client& owner = Create("p1", "mesa", TableOptions(4));
  ASSERT_TRUE(WaitUntil([&] { return watcher.recorder->Has("list mesa 1"); }));
  // The recorder keeps every update ever received, while RoomList holds the present state, so what
  // is listed now is checked there.
  ASSERT_EQ(watcher->RoomList().size(), 1u);
  EXPECT_EQ(watcher->RoomList()[0].customProperties.at("modalidade"), Value(1));
  EXPECT_EQ(watcher->RoomList()[0].maxPlayers, 4);
  EXPECT_FALSE(watcher->JoinLobby());  // the same filter again: nothing to ask

  // Another filter: the room leaves the list, and comes back with none.
  RoomListFilter mineiro;
  mineiro.properties = {{"modalidade", Value(3)}};
  ASSERT_TRUE(watcher->JoinLobby(mineiro));
  // The room has modalidade 1 and the filter asks for 3, so both the list and the total must
  // become empty.
  ASSERT_TRUE(WaitUntil([&] { return watcher->RoomList().empty(); }));
  EXPECT_EQ(watcher->RoomListTotal(), 0);
  ASSERT_TRUE(watcher->JoinLobby());
  ASSERT_TRUE(WaitUntil([&] { return watcher->RoomList().size() == 1u; }));

  Client& seeker = Connect("p2");
  // The only room fits: its modalidade is 1 and it takes 4 players.
  seeker->JoinRandomRoom({{"modalidade", Value(1)}}, 4);
  ASSERT_TRUE(WaitUntil([&] { return seeker->InRoom(); }));
  EXPECT_EQ(seeker->CurrentRoom()->name, "mesa");
  ASSERT_TRUE(WaitUntil([&] { return watcher.recorder->Has("list mesa 2"); }));
  owner->LeaveRoom();
  seeker->LeaveRoom();
  // The table has no empty time to live, so it closes and leaves the list once both players are
  // out.
  ASSERT_TRUE(WaitUntil([&] { return watcher->RoomList().empty(); }));
}

// Hundreds of rooms showing the lobby all they may, more than one client
// message would hold: every lobby join gets its page and the count of all,
// and a room's members keep their round trip meanwhile.
TEST_F(RoomClientTest, ALobbyOfHundredsOfLargeRoomsAnswersEveryJoinWhileARoomPlaysOn) {
  // 5 makers with 80 rooms each leave 400 rooms behind, all of them empty.
  constexpr int kMakers = 5, kRoomsEach = 80;
  for (int m = 0; m < kMakers; ++m) {
    Client& maker = Connect("maker" + std::to_string(m));
    for (int i = 0; i < kRoomsEach; ++i) {
      // The empty time to live of a minute keeps the abandoned rooms in the lobby while the test
      // runs.
      RoomOptions o = TableOptions(4, 0, 60000);
      // 14 values of 200 characters are 2800 bytes, which leaves space for keys and the rest below
      // the 4096 bytes a message may have.
      for (int k = 0; k < 14; ++k) {  // 1.2 MB in all, more than a client takes in one message
        std::string key = "p" + std::to_string(k);
        o.customProperties[key] = Value(std::string(200, static_cast<char>('a' + k)));
        o.lobbyProperties.push_back(key);
      }
      ASSERT_TRUE(maker->CreateRoom("r" + std::to_string(m) + "-" + std::to_string(i), o));
      ASSERT_TRUE(WaitUntil([&] { return maker->InRoom(); }));
      ASSERT_TRUE(maker->LeaveRoom());
      // The client must be out of the room again before it can create the next one.
      ASSERT_TRUE(WaitUntil([&] { return maker->State() == ClientState::ConnectedToMaster; }));
    }
  }
  Client& a = Create("ana", "mesa", TableOptions(2));
  Join("bia", "mesa");
  std::vector<Client*> lobby;
  for (int i = 0; i < 20; ++i) {
    Client& w = Connect("w" + std::to_string(i));
    ASSERT_TRUE(w->JoinLobby());
    // The answers are not awaited here, so the server may still be working on these joins while
    // the round trips below are timed.
    lobby.push_back(&w);
  }
  std::vector<double> trips;
  for (int i = 0; i < 20; ++i) {
    auto sent = std::chrono::steady_clock::now();
    // The number makes each line unique; without it, the wait would end at once on the line of an
    // earlier round.
    std::string line = "event 1 {\"i\":" + std::to_string(i) + "} from 1";
    ASSERT_TRUE(a->RaiseEvent(1, Value(i), Target::All));
    ASSERT_TRUE(WaitUntil([&] { return a.recorder->Has(line); }));
    trips.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
  }
  ASSERT_TRUE(WaitUntil([&] {
    // 5 * 80 + 1 = 401 rooms in all. The total counts every one, though the list itself holds one
    // page of at most 50.
    return std::all_of(lobby.begin(), lobby.end(), [](Client* w) { return (*w)->RoomListTotal() == kMakers * kRoomsEach + 1; });  // and mesa
  }));
  for (auto* w : lobby) {
    EXPECT_FALSE((*w)->RoomList().empty());
    EXPECT_LE((*w)->RoomList().size(), 50u);
    EXPECT_EQ(w->recorder->disconnects, 0);
  }
  std::sort(trips.begin(), trips.end());
  // The slowest of the 20 trips decides; the median is only printed to help when the check fails.
  EXPECT_LT(trips.back(), 1000.0) << "median " << trips[trips.size() / 2] << " ms";
}

TEST_F(RoomClientTest, CutMasterGoesInactiveThenComesBackOrIsDroppedAfterItsTimeToLive) {
  // A cut player keeps the seat for 300 ms, so the steps up to the rejoin have to fit into that
  // time.
  Client& a = Create("ana", "mesa", TableOptions(4, 300, 0));
  Client& b = Join("bia", "mesa");
  Client& c = Join("caio", "mesa");
  int seat = a->Instantiate("PlayerBehaviourOnline", {});
  ASSERT_TRUE(WaitUntil([&] { return c.recorder->instantiated.size() == 1; }));

  a->DropConnection();
  // The role of master passes to actor 2, who joined next, without waiting for the time to live to
  // end.
  ASSERT_TRUE(WaitUntil([&] { return b.recorder->Has("inactive 1") && b.recorder->Has("master 2"); }));
  EXPECT_TRUE(b->IsMasterClient());
  EXPECT_TRUE(b->CurrentRoom()->FindPlayer(1)->isInactive);
  // The cut client learns of the loss by itself, and as a lost connection, not as a refusal.
  ASSERT_TRUE(WaitUntil([&] { return a.recorder->disconnects == 1; }));
  EXPECT_EQ(a.recorder->cause, DisconnectCause::ConnectionLost);

  // While ana is away the master may act for her seat; a plain member may not.
  b->Rpc(seat, "RpcBotPlay", Target::Others, {});
  c->Rpc(seat, "RpcForged", Target::Others, {});
  ASSERT_TRUE(WaitUntil([&] { return c.recorder->Has("error rpc not_allowed"); }));
  ASSERT_TRUE(WaitUntil([&] { return !c.recorder->rpcs.empty(); }));
  // The error shows that the forged call was refused, and the list holds the master's call alone.
  EXPECT_EQ(c.recorder->rpcs, std::vector<std::string>{"RpcBotPlay from=2"});

  // Back within the time to live: the same actor and the seat it left.
  Client& back = Connect("ana");
  // A new client with a new connection: the seat belongs to the account named in the ticket, not
  // to the socket that was cut.
  ASSERT_TRUE(back->RejoinRoom("mesa"));
  ASSERT_TRUE(WaitUntil([&] { return back->InRoom(); }));
  EXPECT_EQ(back->LocalActor(), 1);
  ASSERT_EQ(back.recorder->instantiated.size(), 1u);
  EXPECT_EQ(back.recorder->instantiated[0].viewId, seat);
  ASSERT_TRUE(WaitUntil([&] { return b.recorder->Has("entered 1"); }));

  // Cut again and stay away: after the time to live she is gone for good.
  back->DropConnection();
  // The first cut gave only an "inactive" line, since ana returned in time, so this line can only
  // come from the second one.
  ASSERT_TRUE(WaitUntil([&] { return c.recorder->Has("gone 1"); }));
  Client& late = Connect("ana");
  late->RejoinRoom("mesa");
  // The room is still open but the seat is given up, so a rejoin fails where an ordinary join
  // works.
  ASSERT_TRUE(WaitUntil([&] { return late.recorder->Has("join failed not_member"); }));
  late->JoinRoom("mesa");
  ASSERT_TRUE(WaitUntil([&] { return late->InRoom(); }));
  // Numbers are not used again: 1 to 3 were given out before, so the same account now comes in as
  // actor 4.
  EXPECT_EQ(late->LocalActor(), 4);
  // The object outlived its owner, and owner 0 means that it belongs to nobody. Coming back as
  // another actor doesn't restore it.
  EXPECT_EQ(late->CurrentRoom()->FindObject(seat)->ownerActor, 0);
}

TEST_F(RoomClientTest, EmptyRoomLivesForItsTimeToLiveThenCloses) {
  Client& a = Create("ana", "vazia", TableOptions(4, 0, 200));
  // Starts the 200 ms for which the empty room stays open; the join below has to arrive within
  // them.
  a->LeaveRoom();
  ASSERT_TRUE(WaitUntil([&] { return a.recorder->Has("left room"); }));
  a->JoinRoom("vazia");  // still there
  ASSERT_TRUE(WaitUntil([&] { return a->InRoom(); }));
  a->LeaveRoom();
  // Nobody is left inside to be told, so the closing is read from the server's own count.
  ASSERT_TRUE(WaitUntil([&] { return rooms_->Stats().rooms == 0; }));
  a->JoinRoom("vazia");
  ASSERT_TRUE(WaitUntil([&] { return a.recorder->Has("join failed room_not_found"); }));
}

TEST_F(RoomClientTest, BadFramesGetErrorsAndNeitherConnectionNorServerFalls) {
  Client& member = Create("ana", "mesa", TableOptions(4));
  // Guards got and closed: this socket has no dispatcher, so its handlers may run on the I/O
  // thread while the test reads.
  std::mutex mutex;
  std::vector<std::string> got;
  bool closed = false;
  net::WebSocketClient::Handlers handlers;
  handlers.onMessage = [&](std::string_view d, bool) {
    std::lock_guard lock(mutex);
    got.emplace_back(d);
  };
  handlers.onClose = [&](const std::string&) {
    std::lock_guard lock(mutex);
    closed = true;
  };
  // Declared after everything its handlers capture, so it is destroyed before them.
  net::WebSocketClient raw(io_, {}, handlers);
  ASSERT_TRUE(raw.Connect(url_));
  auto count = [&](const std::string& needle) {
    std::lock_guard lock(mutex);
    return std::count_if(got.begin(), got.end(), [&](const std::string& s) { return s.find(needle) != std::string::npos; });
  };
  const std::string frames[] = {"garbage", "{\"t\":\"hello\",\"ticket\":\"", "\x7f\x00\x01", std::string(5000, '{'),
                                R"({"t":"warp"})", R"({"t":"join","name":"mesa"})"};
  for (const auto& f : frames) raw.Send(f);
  raw.SendBinary("binary");
  // Six text frames and one binary frame each get exactly one error, which makes 7.
  ASSERT_TRUE(WaitUntil([&] { return count("\"t\":\"error\"") == 7; }));
  // Only the 5000 braces exceed the 4096 bytes allowed to a message. The join is well formed, but
  // comes before any hello.
  EXPECT_EQ(count("too_large"), 1);
  EXPECT_EQ(count("unknown_type"), 1);
  EXPECT_EQ(count("not_authenticated"), 1);
  raw.Send(R"({"t":"ping","id":5})");
  // The answer shows that the connection survived all seven bad frames.
  ASSERT_TRUE(WaitUntil([&] { return count("pong") == 1; }));

  // Past the transport's frame limit the connection is closed, the server stays.
  raw.Send(std::string(20000, 'x'));
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex);
    return closed;
  }));
  // Another client's round trip through its room shows that the server goes on after it has closed
  // the bad connection.
  member->SetRoomProperties({{"still", Value(true)}});
  ASSERT_TRUE(WaitUntil([&] { return member.recorder->Has("room prop still={\"b\":true} by 1"); }));
}

TEST_F(RoomClientTest, BadTicketEndsAsAuthenticationFailure) {
  // Built by hand because Connect() waits for a ready client, which this one never becomes.
  auto& c = clients_.emplace_back();
  c.client = std::make_unique<RoomClient>(dispatcher_, io_);
  c.recorder = std::make_unique<Recorder>();
  c.client->AddListener(c.recorder.get());
  // True means only that the attempt has begun; the refusal arrives later as a disconnect.
  ASSERT_TRUE(c.client->Connect(url_, TestTicket("eve", "not-the-secret"), "eve"));
  ASSERT_TRUE(WaitUntil([&] { return c.recorder->disconnects == 1; }));
  EXPECT_EQ(c.recorder->cause, DisconnectCause::AuthenticationFailed);
  EXPECT_FALSE(c.client->IsConnected());
}

// A socket that never says hello is closed by the server at its deadline.
TEST(RoomServerHelloTest, ASilentConnectionIsClosedAtTheHelloDeadline) {
  RoomServerOptions options;
  options.ticketSecret = kSecret;
  options.tickMs = 10;
  // Short enough for a quick test, and the tick of 10 ms lets the server notice the missed
  // deadline soon after.
  options.limits.helloTimeoutMs = 50;
  auto rooms = std::make_shared<RoomServer>(options);
  rooms->Start();
  net::HttpServer server;
  server.SetWebSocketHandler("/rooms", rooms);
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  net::IoThread io;
  io.Start();
  std::mutex mutex;
  // There is no dispatcher to pump here, so the test sleeps until the close handler wakes it.
  std::condition_variable changed;
  std::vector<std::string> messages;
  bool closed = false;
  net::WebSocketClient::Handlers handlers;
  handlers.onMessage = [&](std::string_view text, bool) {
    std::lock_guard lock(mutex);
    messages.emplace_back(text);
  };
  handlers.onClose = [&](const std::string&) {
    std::lock_guard lock(mutex);
    closed = true;
    changed.notify_all();
  };
  net::WebSocketClient silent(io, {}, std::move(handlers));
  ASSERT_TRUE(silent.Connect("ws://127.0.0.1:" + std::to_string(server.Port()) + "/rooms"));
  {
    // The block releases the lock before the servers and the I/O thread stop; a handler still
    // waiting for the mutex could otherwise hold up the stop.
    std::unique_lock lock(mutex);
    // The condition is checked before sleeping, so a close that came earlier isn't missed.
    ASSERT_TRUE(changed.wait_for(lock, engine::testing::kHangGuard, [&] { return closed; }));
    // The server gives its reason in a single message and closes the connection after it.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("hello_timeout"), std::string::npos) << messages[0];
  }
  server.Stop(500ms);
  rooms->Stop();
  io.Stop();
}

}  // namespace
}  // namespace rooms
