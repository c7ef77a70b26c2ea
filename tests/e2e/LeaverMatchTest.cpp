// A player who leaves a staked match without a word (its client killed)
// cannot get its stake back: the room service tells the backend it left, the
// others' report settles the match and pays the winner. A match every human
// left is refunded. With the services in one process, as two, and with the
// room on another node of a cluster than the one the player first asked.

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/cloud/client/BackendClient.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Dispatcher.h"
#include "platform/net/HttpClient.h"
#include "platform/net/IoThread.h"
#include "platform/rooms/client/RoomClient.h"
#include "platform/rooms/protocol/LeaveProof.h"
#include "tests/e2e/ServerProcess.h"
#include "tests/platform/engine/core/PumpUntil.h"
#include "tests/platform/rooms/RedisServer.h"

namespace e2e {
namespace {

std::string Dir(const std::string& name) {
  const char* tmp = std::getenv("TRUCO_TEST_TMP");
  const std::string dir = (std::filesystem::path(tmp ? tmp : "/tmp") / name).string();
  std::filesystem::remove_all(dir);
  return dir;
}

std::string SeedFile() {
  const char* source = std::getenv("TRUCO_SOURCE_DIR");
  return std::string(source ? source : ".") + "/assets/backend/seed.json";
}

// Players of real tables against a backend and a room service on loopback.
class Tables {
 public:
  Tables(std::string base, std::string roomsUrl) : base_(std::move(base)), roomsUrl_(std::move(roomsUrl)) {
    io_.Start();
    http_ = std::make_unique<net::HttpClient>(io_, &dispatcher_);
  }
  ~Tables() {
    players_.clear();
    http_.reset();
    io_.Stop();
  }

  struct Player {
    std::unique_ptr<cloud::BackendClient> backend;
    std::unique_ptr<rooms::RoomClient> rooms;
  };

  template <class F>
  bool Wait(F condition) {
    return engine::testing::PumpUntil(dispatcher_, condition);
  }

  // roomsUrl: another node than the default one.
  Player& SignIn(const std::string& device, const std::string& roomsUrl = "") {
    Player& p = players_.emplace_back();
    p.backend = std::make_unique<cloud::BackendClient>(*http_, base_);
    bool in = false;
    p.backend->LoginWithAndroidDeviceId(device, true, {}, [&](const cloud::LoginResult&) { in = true; }, nullptr);
    EXPECT_TRUE(Wait([&] { return in; }));
    std::string ticket;
    p.backend->GetRoomTicket([&](const std::string& t) { ticket = t; }, nullptr);
    EXPECT_TRUE(Wait([&] { return !ticket.empty(); }));
    p.rooms = std::make_unique<rooms::RoomClient>(dispatcher_, io_);
    EXPECT_TRUE(p.rooms->Connect(roomsUrl.empty() ? roomsUrl_ : roomsUrl, ticket, "x"));
    EXPECT_TRUE(Wait([&] { return p.rooms->IsConnectedAndReady(); }));
    return p;
  }

  // Two players at a table whose master wrote the match id, both staked.
  // seen: until the room can be joined from where the other player asks.
  std::string SitAndStake(Player& master, Player& other, const std::string& match,
                          std::function<bool()> seen = nullptr) {
    rooms::RoomOptions table;
    table.maxPlayers = 2;
    table.playerTtlMs = 200;
    table.returnTtlMs = 300;
    table.emptyRoomTtlMs = 500;
    table.keepObjectsOfLeaver = true;
    table.masterKeys = {"serverPos*", "GameStarted", "totalBid", "CurrentPlayers", "nicknames", "matchId"};
    EXPECT_TRUE(master.rooms->CreateRoom("", table));
    EXPECT_TRUE(Wait([&] { return master.rooms->InRoom(); }));
    const std::string room = master.rooms->CurrentRoom()->name;
    if (seen) EXPECT_TRUE(Wait(seen));
    EXPECT_TRUE(other.rooms->JoinRoom(room));
    if (!Wait([&] { return other.rooms->InRoom(); })) {
      ADD_FAILURE() << "the second player did not get in";
      return room;
    }
    master.rooms->SetRoomProperties({{"matchId", rooms::Value(match)}, {"GameStarted", rooms::Value(true)}});
    EXPECT_TRUE(Wait([&] { return other.rooms->CurrentRoom()->customProperties.count("matchId") > 0; }));
    int staked = 0;
    for (Player* p : {&master, &other}) {
      p->backend->StakeMatch(room, match, 1, [&](const cloud::MatchState&) { ++staked; }, nullptr,
                             p->rooms->CurrentRoom()->seatProof);
    }
    EXPECT_TRUE(Wait([&] { return staked == 2; }));
    return room;
  }

  // Asks until the match is settled (the room service's notices travel on
  // their own time) or the hang guard gives up.
  cloud::MatchState Settled(Player& p, const std::string& room, const std::string& match) {
    cloud::MatchState last;
    bool asking = false;
    Wait([&] {
      if (!asking && !last.Settled()) {
        asking = true;
        p.backend->MatchStatus(room, match, [&](const cloud::MatchState& m) { last = m, asking = false; },
                               [&](const cloud::ServiceError&) { asking = false; });
      }
      return last.Settled();
    });
    return last;
  }

  int PostLeft(const std::string& notice) {
    net::HttpClientRequest request;
    request.method = "POST";
    request.url = base_ + "/v1/match/left";
    request.headers["Content-Type"] = "application/json";
    request.body = boost::json::serialize(boost::json::object{{"notice", notice}});
    int status = 0;
    http_->Send(request, [&](const net::HttpClientResult& r) { status = r.transportOk ? r.status : -1; });
    Wait([&] { return status != 0; });
    return status;
  }

 private:
  std::string base_, roomsUrl_;
  engine::Dispatcher dispatcher_;
  net::IoThread io_;
  std::unique_ptr<net::HttpClient> http_;
  std::deque<Player> players_;
};

void LeaversLoseAndAMatchNobodyFinishesIsRefunded(Tables& t, const std::string& prefix) {
  // The loser's client is killed before it reports; the winner reports.
  Tables::Player& ana = t.SignIn(prefix + "_ana");
  Tables::Player& bia = t.SignIn(prefix + "_bia");
  const std::string room = t.SitAndStake(ana, bia, "m1");
  ana.rooms->DropConnection();
  std::optional<cloud::MatchState> reported;
  bia.backend->ReportMatch(room, "m1", "c0ffee", {bia.backend->PlayerId()},
                           [&](const cloud::MatchState& m) { reported = m; }, nullptr);
  ASSERT_TRUE(t.Wait([&] { return reported.has_value(); }));
  const cloud::MatchState won = t.Settled(bia, room, "m1");
  EXPECT_EQ(won.state, "paid");
  EXPECT_EQ(won.outcome, "agreed");
  EXPECT_EQ(won.payout, 200);
  EXPECT_EQ(won.balance, 1100);
  const cloud::MatchState lost = t.Settled(ana, room, "m1");
  EXPECT_EQ(lost.payout, 0);
  EXPECT_EQ(lost.balance, 900);

  // Both players' clients killed: nobody finished, every stake comes back
  // once the report window is over.
  Tables::Player& caio = t.SignIn(prefix + "_caio");
  Tables::Player& davi = t.SignIn(prefix + "_davi");
  const std::string other = t.SitAndStake(caio, davi, "m2");
  caio.rooms->DropConnection();
  davi.rooms->DropConnection();
  for (Tables::Player* p : {&caio, &davi}) {
    const cloud::MatchState back = t.Settled(*p, other, "m2");
    EXPECT_EQ(back.state, "refunded");
    EXPECT_EQ(back.outcome, "abandoned");
    EXPECT_EQ(back.balance, 1000);
  }
}

TEST(LeaverMatch, InOneProcessAKilledLoserIsNotRefunded) {
  engine::Debug::SetThreshold(engine::LogSeverity::Error);
  const std::string dir = Dir("e2e-leaver-one");
  ServerProcess server;
  std::string log;
  ASSERT_TRUE(server.Start(TRUCO_SERVER_PROGRAM,
                           {"--port", "0", "--data-dir", dir, "--no-client-grants", "--log-level", "error", "--seed",
                            SeedFile(), "--match-report-window-ms", "3000", "--match-sweep-ms", "200"},
                           &log))
      << log;
  const std::string port = std::to_string(server.port());
  {
    Tables t("http://127.0.0.1:" + port, "ws://127.0.0.1:" + port + "/rooms");
    LeaversLoseAndAMatchNobodyFinishesIsRefunded(t, "e2e_leaver_one");
  }
  std::filesystem::remove_all(dir);
}

TEST(LeaverMatch, AsTwoProcessesTheRoomServiceSignsItsWordAndAForgedOneIsRefused) {
  engine::Debug::SetThreshold(engine::LogSeverity::Error);
  const std::string dir = Dir("e2e-leaver-two");
  const std::string secret = "e2e-leaver-rooms-secret";
  ServerProcess backendServer, roomServer;
  std::string log;
  ASSERT_TRUE(backendServer.Start(TRUCO_SERVER_PROGRAM,
                                  {"--backend", "--port", "0", "--data-dir", dir, "--no-client-grants", "--log-level",
                                   "error", "--rooms-secret", secret, "--seed", SeedFile(), "--match-report-window-ms",
                                   "3000", "--match-sweep-ms", "200"},
                                  &log))
      << log;
  const std::string base = "http://127.0.0.1:" + std::to_string(backendServer.port());
  ASSERT_TRUE(roomServer.Start(TRUCO_SERVER_PROGRAM,
                               {"--rooms", "--port", "0", "--rooms-secret", secret, "--rooms-backend-url", base,
                                "--log-level", "error"},
                               &log))
      << log;
  {
    Tables t(base, "ws://127.0.0.1:" + std::to_string(roomServer.port()) + "/rooms");
    // A client that writes its own notice about another player's seat.
    Tables::Player& eve = t.SignIn("e2e_leaver_eve");
    Tables::Player& zeca = t.SignIn("e2e_leaver_zeca");
    const std::string room = t.SitAndStake(eve, zeca, "m0");
    EXPECT_EQ(t.PostLeft(rooms::LeaveProof::Issue({room, "m0", zeca.backend->PlayerId(), 4000000000}, "guess")), 403);
    EXPECT_EQ(t.PostLeft("not-a-notice"), 403);
    std::optional<cloud::MatchState> still;
    eve.backend->MatchStatus(room, "m0", [&](const cloud::MatchState& m) { still = m; }, nullptr);
    ASSERT_TRUE(t.Wait([&] { return still.has_value(); }));
    EXPECT_EQ(still->state, "open");
    EXPECT_EQ(still->reports, 0);

    LeaversLoseAndAMatchNobodyFinishesIsRefunded(t, "e2e_leaver_two");
  }
  std::filesystem::remove_all(dir);
}

// Two room nodes and the backend apart: the room lives on the node its
// creator asked, the other player is sent there by the node it asked, and
// the room's node is the one that names the leaver.
TEST(LeaverMatch, OnAClusterTheRoomsNodeNamesTheLeaver) {
  engine::Debug::SetThreshold(engine::LogSeverity::Error);
  rooms::testing::RedisServer redis;
  std::string why;
  if (!redis.Start(&why)) {
    if (rooms::testing::RedisServer::Installed() || std::getenv("CI")) FAIL() << why;
    GTEST_SKIP() << why;
  }
  const std::string dir = Dir("e2e-leaver-cluster");
  const std::string secret = "e2e-leaver-cluster-secret";
  ServerProcess backendServer;
  std::deque<ServerProcess> nodes(2);
  std::string log;
  ASSERT_TRUE(backendServer.Start(TRUCO_SERVER_PROGRAM,
                                  {"--backend", "--port", "0", "--data-dir", dir, "--no-client-grants", "--log-level",
                                   "error", "--rooms-secret", secret, "--seed", SeedFile()},
                                  &log))
      << log;
  const std::string base = "http://127.0.0.1:" + std::to_string(backendServer.port());
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(nodes[i].Start(TRUCO_SERVER_PROGRAM,
                               {"--rooms", "--port", "0", "--rooms-secret", secret, "--rooms-backend-url", base,
                                "--log-level", "error", "--cluster", redis.Url(), "--node-id",
                                "n" + std::to_string(i + 1)},
                               &log))
        << log;
  }
  auto url = [&](int i) { return "ws://127.0.0.1:" + std::to_string(nodes[i].port()) + "/rooms"; };
  {
    Tables t(base, url(0));
    Tables::Player& ana = t.SignIn("e2e_leaver_cluster_ana");
    Tables::Player& bia = t.SignIn("e2e_leaver_cluster_bia", url(1));
    // The other node lists the room (the directory's exchange runs on its own time).
    auto listed = [&] {
      boost::system::error_code ec;
      const boost::json::value v = boost::json::parse(HttpGet(nodes[1].port(), "/rooms/stats").body, ec);
      return !ec && v.is_object() && v.as_object().contains("directory") &&
             v.at("directory").at("remote_rooms").as_int64() >= 1;
    };
    const std::string room = t.SitAndStake(ana, bia, "m1", listed);
    ASSERT_TRUE(bia.rooms->InRoom());
    ASSERT_NE(bia.rooms->Url(), url(1));  // redirected to the room's node
    bia.rooms->DropConnection();
    std::optional<cloud::MatchState> reported;
    ana.backend->ReportMatch(room, "m1", "c0ffee", {ana.backend->PlayerId()},
                             [&](const cloud::MatchState& m) { reported = m; }, nullptr);
    ASSERT_TRUE(t.Wait([&] { return reported.has_value(); }));
    const cloud::MatchState won = t.Settled(ana, room, "m1");
    EXPECT_EQ(won.state, "paid");
    EXPECT_EQ(won.balance, 1100);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace e2e
