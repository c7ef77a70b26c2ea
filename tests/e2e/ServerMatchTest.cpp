// One truco-server process with both services and --no-client-grants: two
// guests meet at a table through the room service, the backend takes their
// stakes only because they sit there, a forged write to a master-only key is
// refused, and their agreeing reports pay the pot once.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>

#include "platform/cloud/client/BackendClient.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Dispatcher.h"
#include "platform/net/HttpClient.h"
#include "platform/net/IoThread.h"
#include "platform/rooms/client/RoomClient.h"
#include "tests/e2e/ServerProcess.h"
#include "tests/platform/engine/core/PumpUntil.h"

namespace e2e {
namespace {

// Keeps the errors reported to one client in order of arrival, as "code: message", so a test can
// wait for the first and compare its full text.
class Errors : public rooms::RoomClientListener {
 public:
  std::vector<std::string> messages;
  void OnError(const std::string&, const std::string& code, const std::string& message) override {
    messages.push_back(code + ": " + message);
  }
};

TEST(ServerMatch, StakesAtARealTableArePaidOnceWithClientGrantsOff) {
  engine::Debug::SetThreshold(engine::LogSeverity::Error);
  const char* tmp = std::getenv("TRUCO_TEST_TMP");
  const std::string dir = (std::filesystem::path(tmp ? tmp : "/tmp") / "e2e-server-match").string();
  // The same device ids sign in on every run, so accounts left from an earlier one would bring
  // their old balances and break the exact sums below.
  std::filesystem::remove_all(dir);
  const char* source = std::getenv("TRUCO_SOURCE_DIR");
  ServerProcess server;
  std::string log;
  // With neither --backend nor --rooms given, one process serves both, and the HTTP and WebSocket
  // addresses share its port.
  ASSERT_TRUE(server.Start(TRUCO_SERVER_PROGRAM,
                           {"--port", "0", "--data-dir", dir, "--no-client-grants", "--log-level", "error", "--seed",
                            std::string(source ? source : ".") + "/assets/backend/seed.json"},
                           &log))
      << log;
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());

  engine::Dispatcher dispatcher;
  net::IoThread io;
  io.Start();
  net::HttpClient http(io, &dispatcher);
  // Replies are handed over through the dispatcher, which runs only while it is pumped. Waiting in
  // any other way would keep the callbacks from arriving.
  auto wait = [&](auto condition) { return engine::testing::PumpUntil(dispatcher, condition); };
  struct Player {
    std::unique_ptr<cloud::BackendClient> backend;
    std::unique_ptr<rooms::RoomClient> rooms;
    Errors errors;
  };
  // A deque, because the room client holds a pointer to its player's errors and join returns a
  // reference; neither may move when another player is added.
  std::deque<Player> players;
  // Signs in at the backend, fetches a room ticket with that login and connects to the room
  // service with the ticket. Each step needs the result of the one before, hence the wait after
  // each.
  auto join = [&](const std::string& device) -> Player& {
    Player& p = players.emplace_back();
    p.backend = std::make_unique<cloud::BackendClient>(http, base);
    bool in = false;
    p.backend->LoginWithAndroidDeviceId(device, true, {}, [&](const cloud::LoginResult&) { in = true; }, nullptr);
    EXPECT_TRUE(wait([&] { return in; }));
    // The empty string doubles as the sign that no ticket has come yet.
    std::string ticket;
    p.backend->GetRoomTicket([&](const std::string& t) { ticket = t; }, nullptr);
    EXPECT_TRUE(wait([&] { return !ticket.empty(); }));
    p.rooms = std::make_unique<rooms::RoomClient>(dispatcher, io);
    // Added before connecting, so an error during the connection is recorded too.
    p.rooms->AddListener(&p.errors);
    EXPECT_TRUE(p.rooms->Connect("ws://127.0.0.1:" + std::to_string(server.port()) + "/rooms", ticket, "x"));
    EXPECT_TRUE(wait([&] { return p.rooms->IsConnectedAndReady(); }));
    return p;
  };

  Player& ana = join("e2e_match_ana");
  Player& bia = join("e2e_match_bia");
  Player& stranger = join("e2e_match_stranger");
  rooms::RoomOptions table;
  table.maxPlayers = 2;
  // Only the room's master may write these keys. The forged write below picks totalBid from this
  // list.
  table.masterKeys = {"serverPos*", "GameStarted", "totalBid", "CurrentPlayers", "nicknames", "matchId"};
  ASSERT_TRUE(ana.rooms->CreateRoom("", table));
  ASSERT_TRUE(wait([&] { return ana.rooms->InRoom(); }));
  // The room was created without a chosen name, so the name is read back; joining, staking and
  // reporting all refer to the room by it.
  const std::string room = ana.rooms->CurrentRoom()->name;
  ASSERT_TRUE(bia.rooms->JoinRoom(room));
  ASSERT_TRUE(wait([&] { return bia.rooms->InRoom(); }));

  // ana created the room and is its master, so this write from bia must be refused.
  bia.rooms->SetRoomProperties({{"totalBid", rooms::Value(99999)}});
  ASSERT_TRUE(wait([&] { return !bia.errors.messages.empty(); }));
  EXPECT_EQ(bia.errors.messages[0], "not_allowed: only the room's master may write the property totalBid");

  // Each optional stays empty until its callback runs, so it serves as both the reply and the sign
  // that it came.
  std::optional<cloud::MatchState> a, b;
  std::optional<cloud::ServiceError> refused;
  ana.backend->StakeMatch(room, "m1", 3, [&](const cloud::MatchState& m) { a = m; }, nullptr);
  bia.backend->StakeMatch(room, "m1", 3, [&](const cloud::MatchState& m) { b = m; }, nullptr);
  // The stranger is signed in but never entered the room. No success callback is given: if the
  // stake were accepted, refused would stay empty and the wait below would fail.
  stranger.backend->StakeMatch(room, "m1", 3, nullptr, [&](const cloud::ServiceError& e) { refused = e; });
  ASSERT_TRUE(wait([&] { return a && b && refused; }));
  EXPECT_EQ(refused->code, cloud::ErrorCode::NotPermitted);
  EXPECT_EQ(b->players, 2);
  // A stake of 3 costs 300, taking a balance of 1000 down to 700.
  EXPECT_EQ(b->balance, 700);

  const std::vector<std::string> winners{bia.backend->PlayerId()};
  std::optional<cloud::MatchState> first, last;
  ana.backend->ReportMatch(room, "m1", "c0ffee", winners, [&](const cloud::MatchState& m) { first = m; }, nullptr);
  // The second report is sent only after the first is answered, so bia's is the one that completes
  // the agreement and its reply already shows the payment.
  ASSERT_TRUE(wait([&] { return first.has_value(); }));
  bia.backend->ReportMatch(room, "m1", "c0ffee", winners, [&](const cloud::MatchState& m) { last = m; }, nullptr);
  ASSERT_TRUE(wait([&] { return last.has_value(); }));
  EXPECT_EQ(last->state, "paid");
  // The pot is two stakes of 300. With it bia's balance goes from 700 to 1300; a second payment
  // would show as 1900.
  EXPECT_EQ(last->payout, 600);
  EXPECT_EQ(last->balance, 1300);

  // The clients work through the I/O thread and the HTTP client, so they are destroyed while both
  // still exist.
  players.clear();
  io.Stop();
  std::filesystem::remove_all(dir);
}

// The backend and the room service as two processes, as on several nodes:
// the backend cannot ask the room who sits there, so a stake carries the
// seat proof the room service gave the player on entering, signed with the
// secret the two share.
TEST(ServerMatch, OnAnotherProcessTheRoomsSeatProofIsWhatLetsAPlayerStake) {
  engine::Debug::SetThreshold(engine::LogSeverity::Error);
  const char* tmp = std::getenv("TRUCO_TEST_TMP");
  const std::string dir = (std::filesystem::path(tmp ? tmp : "/tmp") / "e2e-server-match-apart").string();
  std::filesystem::remove_all(dir);
  const char* source = std::getenv("TRUCO_SOURCE_DIR");
  // Both processes get the same secret: the room service accepts tickets issued by the backend,
  // and the backend can check seat proofs issued by the room service.
  const std::string secret = "e2e-apart-rooms-secret";
  ServerProcess backendServer, roomServer;
  std::string log;
  ASSERT_TRUE(backendServer.Start(TRUCO_SERVER_PROGRAM,
                                  {"--backend", "--port", "0", "--data-dir", dir, "--no-client-grants", "--log-level",
                                   "error", "--rooms-secret", secret, "--seed",
                                   std::string(source ? source : ".") + "/assets/backend/seed.json"},
                                  &log))
      << log;
  // This process is given no backend address, so what links the two services here is what the
  // players carry between them.
  ASSERT_TRUE(roomServer.Start(TRUCO_SERVER_PROGRAM,
                               {"--rooms", "--port", "0", "--rooms-secret", secret, "--log-level", "error"}, &log))
      << log;
  const std::string base = "http://127.0.0.1:" + std::to_string(backendServer.port());
  const std::string roomsUrl = "ws://127.0.0.1:" + std::to_string(roomServer.port()) + "/rooms";

  engine::Dispatcher dispatcher;
  net::IoThread io;
  io.Start();
  net::HttpClient http(io, &dispatcher);
  auto wait = [&](auto condition) { return engine::testing::PumpUntil(dispatcher, condition); };
  struct Player {
    std::unique_ptr<cloud::BackendClient> backend;
    std::unique_ptr<rooms::RoomClient> rooms;
  };
  std::deque<Player> players;
  // The same steps as in the test above, but over two servers: the ticket comes from the backend
  // and is presented to the room service.
  auto join = [&](const std::string& device) -> Player& {
    Player& p = players.emplace_back();
    p.backend = std::make_unique<cloud::BackendClient>(http, base);
    bool in = false;
    p.backend->LoginWithAndroidDeviceId(device, true, {}, [&](const cloud::LoginResult&) { in = true; }, nullptr);
    EXPECT_TRUE(wait([&] { return in; }));
    std::string ticket;
    p.backend->GetRoomTicket([&](const std::string& t) { ticket = t; }, nullptr);
    EXPECT_TRUE(wait([&] { return !ticket.empty(); }));
    p.rooms = std::make_unique<rooms::RoomClient>(dispatcher, io);
    EXPECT_TRUE(p.rooms->Connect(roomsUrl, ticket, "x"));
    EXPECT_TRUE(wait([&] { return p.rooms->IsConnectedAndReady(); }));
    return p;
  };
  Player& ana = join("e2e_apart_ana");
  Player& bia = join("e2e_apart_bia");
  Player& stranger = join("e2e_apart_stranger");
  rooms::RoomOptions table;
  table.maxPlayers = 2;
  ASSERT_TRUE(ana.rooms->CreateRoom("", table));
  ASSERT_TRUE(wait([&] { return ana.rooms->InRoom(); }));
  const std::string room = ana.rooms->CurrentRoom()->name;
  ASSERT_TRUE(bia.rooms->JoinRoom(room));
  ASSERT_TRUE(wait([&] { return bia.rooms->InRoom(); }));
  // Checked before staking, so a missing proof shows up here and not as a refused stake later.
  ASSERT_FALSE(ana.rooms->CurrentRoom()->seatProof.empty());

  std::optional<cloud::MatchState> a, b;
  std::optional<cloud::ServiceError> bare, borrowed;
  // The proof is the last argument, after the error callback. Each member sends the one its own
  // room client received on entering.
  ana.backend->StakeMatch(room, "m1", 3, [&](const cloud::MatchState& m) { a = m; }, nullptr,
                          ana.rooms->CurrentRoom()->seatProof);
  bia.backend->StakeMatch(room, "m1", 3, [&](const cloud::MatchState& m) { b = m; }, nullptr,
                          bia.rooms->CurrentRoom()->seatProof);
  // Naming the room is not enough, nor is another member's proof.
  stranger.backend->StakeMatch(room, "m1", 3, nullptr, [&](const cloud::ServiceError& e) { bare = e; });
  // This proof is genuine but was given to bia. The refusal shows that a proof counts only for the
  // player it was issued to.
  stranger.backend->StakeMatch(room, "m1", 3, nullptr, [&](const cloud::ServiceError& e) { borrowed = e; },
                               bia.rooms->CurrentRoom()->seatProof);
  // All four requests are under way together, and the replies may come in any order, so the checks
  // wait for the whole set.
  ASSERT_TRUE(wait([&] { return a && b && bare && borrowed; }));
  EXPECT_EQ(bare->code, cloud::ErrorCode::NotPermitted);
  EXPECT_EQ(borrowed->code, cloud::ErrorCode::NotPermitted);
  // Two players and no more: neither of the stranger's attempts was counted as a stake.
  EXPECT_EQ(b->players, 2);
  EXPECT_EQ(b->balance, 700);

  players.clear();
  io.Stop();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace e2e
