/*
 * Tests the client SDK against a real backend service behind an HTTP server on a loopback port.
 * Requests travel on the I/O thread, and their answers are posted to a dispatcher which the test
 * thread drains while it waits, so callbacks run on that thread. Most tests store an answer in an
 * optional and pump until it is filled before going on. Besides sign-in, purchases and match
 * stakes, they cover refusals made before anything is sent, a server that is gone and a client
 * destroyed with a call under way.
 */
#include "platform/cloud/client/BackendClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/cloud/server/BackendService.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Dispatcher.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpServer.h"
#include "platform/net/IoThread.h"
#include "platform/rooms/protocol/SeatProof.h"
#include "tests/platform/engine/core/PumpUntil.h"

namespace cloud {
namespace {

// A real server on a loopback port and the SDK on its own I/O thread, with
// answers drained on this (the "main") thread as the frame loop would.
class BackendClientTest : public ::testing::Test {
 protected:
  // The order matters: the service must run before the server hands it requests, and the client
  // can be built only once the server has a port to put in its address.
  void SetUp() override {
    engine::Debug::SetThreshold(engine::LogSeverity::Warning);
    const char* tmp = std::getenv("TRUCO_TEST_TMP");
    dir_ = (std::filesystem::path(tmp ? tmp : "/tmp") / "backend-client-test").string();
    // Data left by an earlier run would make the accounts here old ones, and checks for a new
    // account or a starting balance would fail.
    std::filesystem::remove_all(dir_);
    BackendOptions options;
    options.dataDir = dir_;
    const char* source = std::getenv("TRUCO_SOURCE_DIR");
    options.seedFile = std::string(source ? source : ".") + "/assets/backend/seed.json";
    // The match test signs its seat proofs with this same secret, so the two must be changed
    // together.
    options.roomsSecret = "rooms";
    service_ = std::make_unique<BackendService>(options);
    std::string error;
    ASSERT_TRUE(service_->Start(&error)) << error;
    server_ = std::make_unique<net::HttpServer>();
    server_->SetRequestHandler([this](const net::HttpRequest& r) { return service_->Handle(r); });
    ASSERT_TRUE(server_->Start(&error)) << error;
    io_.Start();
    http_ = std::make_unique<net::HttpClient>(io_, &dispatcher_);
    client_ = std::make_unique<BackendClient>(*http_, "http://127.0.0.1:" + std::to_string(server_->Port()));
  }

  // Takes things down from the user to the used: the client before the HTTP client it refers to,
  // and the server before the service its handler calls. Server and service may be null when SetUp
  // stopped at a failed assertion.
  void TearDown() override {
    client_.reset();
    http_.reset();
    io_.Stop();
    if (server_) server_->Stop();
    if (service_) service_->Stop();
    std::filesystem::remove_all(dir_);
  }

  // Runs posted callbacks on the calling thread until the condition holds; without it no answer
  // would reach a test.
  template <class F>
  bool PumpUntil(F done) {
    return engine::testing::PumpUntil(dispatcher_, done);
  }

  std::string dir_;
  std::unique_ptr<BackendService> service_;
  std::unique_ptr<net::HttpServer> server_;
  net::IoThread io_;
  engine::Dispatcher dispatcher_;
  std::unique_ptr<net::HttpClient> http_;
  std::unique_ptr<BackendClient> client_;
};

// Walks one player through sign-in, shop, inventory and leaderboard, each step relying on the
// coins or items the last one left.
TEST_F(BackendClientTest, SignInShopAndBoardOverLoopbackWithCallbacksOnTheMainThread) {
  const auto mainThread = std::this_thread::get_id();
  InfoRequest info;
  info.userDataKeys = {"customAvatar"};
  info.accountInfo = info.balances = info.profile = true;
  info.statistics = {"Leaderboard"};
  std::optional<LoginResult> login;
  client_->LoginWithAndroidDeviceId("sdk_Game_Guest", true, info,
                                    [&](const LoginResult& r) {
                                      EXPECT_EQ(std::this_thread::get_id(), mainThread);
                                      login = r;
                                    },
                                    [](const ServiceError& e) { ADD_FAILURE() << e.Report(); });
  ASSERT_TRUE(PumpUntil([&] { return login.has_value(); }));
  EXPECT_TRUE(client_->IsLoggedIn());
  EXPECT_TRUE(login->newlyCreated);
  EXPECT_EQ(login->info.balances.at("GO"), 1000);
  ASSERT_TRUE(login->info.accountInfo);
  EXPECT_EQ(login->info.accountInfo->androidDeviceId, "sdk_Game_Guest");

  std::optional<std::int64_t> balance;
  std::optional<ServiceError> refused;
  // Sent together with the credit below. The order of arrival doesn't matter: 5000 is more than
  // both 1000 and 1050, and the credit gives 1050 either way.
  client_->PurchaseItem("Catalog", "legendary01", "GO", 5000, "", nullptr,
                        [&](const ServiceError& e) { refused = e; });
  client_->AddCurrency("GO", 50, "match win", "", [&](std::int64_t b) { balance = b; }, nullptr);
  // Exact even if the answers are already in, as their callbacks wait for the dispatcher to be
  // drained.
  EXPECT_EQ(client_->CallsInFlight(), 2u);
  ASSERT_TRUE(PumpUntil([&] { return refused && balance; }));
  EXPECT_EQ(client_->CallsInFlight(), 0u);
  EXPECT_EQ(refused->code, ErrorCode::InsufficientFunds);
  EXPECT_EQ(refused->message, "Insufficient funds");
  EXPECT_EQ(*balance, 1050);

  std::optional<PurchaseData> bought;
  client_->PurchaseItem("Catalog", "tradiciona01", "GO", 500, "", [&](const PurchaseData& p) { bought = p; },
                        [](const ServiceError& e) { ADD_FAILURE() << e.Report(); });
  ASSERT_TRUE(PumpUntil([&] { return bought.has_value(); }));
  ASSERT_EQ(bought->items.size(), 1u);
  EXPECT_EQ(bought->items[0].remainingUses, 1);
  // 1050 less the price of 500.
  EXPECT_EQ(bought->balance, 550);

  std::optional<ConsumeData> consumed;
  client_->ConsumeItem(bought->items[0].instanceId, 1, [&](const ConsumeData& c) { consumed = c; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return consumed.has_value(); }));
  // The item had one use, and consuming it leaves none.
  EXPECT_EQ(consumed->remainingUses, 0);

  bool posted = false;
  std::optional<BoardResult> board;
  client_->UpdateStatistic("Leaderboard", 30, [&] { posted = true; }, nullptr);
  // Waits for the score to be stored; a board asked for at once could be read before it.
  ASSERT_TRUE(PumpUntil([&] { return posted; }));
  client_->GetLeaderboard("Leaderboard", 0, 20, std::nullopt, [&](const BoardResult& b) { board = b; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return board.has_value(); }));
  ASSERT_EQ(board->entries.size(), 1u);
  EXPECT_EQ(board->entries[0].playerId, client_->PlayerId());
  ASSERT_TRUE(board->nextReset);

  std::optional<std::vector<CatalogItemData>> catalog;
  client_->GetCatalog("Catalog", [&](const std::vector<CatalogItemData>& c) { catalog = c; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return catalog.has_value(); }));
  ASSERT_EQ(catalog->size(), 5u);
  EXPECT_EQ((*catalog)[0].prices.at(0).first, "GO");
}

// Plays a staked match to its payout with two clients that share one HTTP client but hold separate
// sessions.
TEST_F(BackendClientTest, TwoPlayersStakeReportAndArePaidThroughTheSdk) {
  BackendClient other(*http_, client_->BaseUrl());
  std::optional<LoginResult> a, b;
  client_->LoginWithAndroidDeviceId("sdk_Match_A", true, {}, [&](const LoginResult& r) { a = r; }, nullptr);
  other.LoginWithAndroidDeviceId("sdk_Match_B", true, {}, [&](const LoginResult& r) { b = r; }, nullptr);
  // Both must be signed in before staking, because the seat proofs carry their player ids.
  ASSERT_TRUE(PumpUntil([&] { return a && b; }));

  std::optional<MatchState> staked, staked2;
  std::optional<ServiceError> shortOfCoins;
  // What the room service gives each of them on entering the table.
  auto seat = [](const BackendClient& c) { return rooms::SeatProof::Issue({"room-sdk", c.PlayerId(), 2, 4000000000}, "rooms"); };
  client_->StakeMatch("room-sdk", "m1", 3, [&](const MatchState& m) { staked = m; }, nullptr, seat(*client_));
  other.StakeMatch("room-sdk", "m1", 3, [&](const MatchState& m) { staked2 = m; }, nullptr, seat(other));
  ASSERT_TRUE(PumpUntil([&] { return staked && staked2; }));
  // A stake of 300 from the starting 1000 leaves 700.
  EXPECT_EQ(staked->stake, 300);
  EXPECT_EQ(staked->balance, 700);
  // One after the other: sent together, either may reach the server first.
  other.StakeMatch("room-sdk", "m2", 5, [&](const MatchState&) {
    other.StakeMatch("room-sdk", "m3", 5, nullptr, [&](const ServiceError& e) { shortOfCoins = e; }, seat(other));
  }, nullptr, seat(other));
  ASSERT_TRUE(PumpUntil([&] { return shortOfCoins.has_value(); }));
  EXPECT_EQ(shortOfCoins->code, ErrorCode::InsufficientFunds);  // the client's not-enough-coins panel

  std::optional<MatchState> first, last;
  client_->ReportMatch("room-sdk", "m1", "00ff", {client_->PlayerId()}, [&](const MatchState& m) { first = m; },
                       nullptr);
  ASSERT_TRUE(PumpUntil([&] { return first.has_value(); }));
  // One player's word is not enough: the match stays open until the other reports too.
  EXPECT_FALSE(first->Settled());
  // Names the same winner and the same hash as the first report, and that agreement settles the
  // match. The reporter lost, so its own payout is 0.
  other.ReportMatch("room-sdk", "m1", "00ff", {client_->PlayerId()}, [&](const MatchState& m) { last = m; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return last.has_value(); }));
  EXPECT_EQ(last->state, "paid");
  EXPECT_EQ(last->payout, 0);
  std::optional<MatchState> winner;
  // The winner reported before the match was settled, so its earlier answer can't show the payout
  // and it has to ask again.
  client_->MatchStatus("room-sdk", "m1", [&](const MatchState& m) { winner = m; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return winner.has_value(); }));
  EXPECT_EQ(winner->pot, 600);
  EXPECT_EQ(winner->payout, 600);
  // The pot is two stakes of 300, and 700 + 600 = 1300.
  EXPECT_EQ(winner->balance, 1300);
}

// Covers refusals by the client itself, by the server and by the network, which all arrive through
// the same callback.
TEST_F(BackendClientTest, FailuresReachTheErrorCallback) {
  std::optional<ServiceError> notSigned;
  // The callback runs inside the call, so the result is checked without pumping.
  client_->GetInventory(nullptr, [&](const ServiceError& e) { notSigned = e; });
  ASSERT_TRUE(notSigned);  // refused at once, nothing sent
  EXPECT_EQ(client_->CallsInFlight(), 0u);
  // An id that would reshape the request line is not sent either.
  std::optional<ServiceError> badId;
  client_->GetProfile("ABC\r\nX-Forged: 1", nullptr, [&](const ServiceError& e) { badId = e; });
  ASSERT_TRUE(badId);
  // The client isn't signed in here either, yet the code is InvalidRequest: the id is checked
  // first.
  EXPECT_EQ(badId->code, ErrorCode::InvalidRequest);
  EXPECT_EQ(client_->CallsInFlight(), 0u);
  EXPECT_EQ(notSigned->code, ErrorCode::NotAuthenticated);

  std::optional<ServiceError> unknown;
  client_->LoginWithAndroidDeviceId("nobody_Game", false, {}, nullptr, [&](const ServiceError& e) { unknown = e; });
  ASSERT_TRUE(PumpUntil([&] { return unknown.has_value(); }));
  EXPECT_EQ(unknown->code, ErrorCode::AccountNotFound);
  EXPECT_FALSE(client_->IsLoggedIn());

  // Nothing listens on the port any more.
  const std::uint16_t port = server_->Port();
  server_->Stop();
  net::HttpClient freshHttp(io_, &dispatcher_);  // no kept connection to the old server
  BackendClient offline(freshHttp, "http://127.0.0.1:" + std::to_string(port));
  std::optional<ServiceError> down;
  offline.GetTime(nullptr, [&](const ServiceError& e) { down = e; });
  ASSERT_TRUE(PumpUntil([&] { return down.has_value(); }));
  EXPECT_EQ(down->code, ErrorCode::NetworkError);
  EXPECT_FALSE(down->message.empty());
}

// Goes below the SDK and sends raw requests, to see how the transport and the service refuse bad
// ones.
TEST_F(BackendClientTest, OversizeAndMalformedRequestsOverTheWireLeaveTheServerAnswering) {
  const std::string base = "http://127.0.0.1:" + std::to_string(server_->Port());
  struct Case {
    std::string body;
    int status;
    bool mayDropConnection;
  };
  // The sizes are 2 MiB and 100 KiB. No token is sent, so the 413 and 400 also show that size and
  // JSON are checked before the session.
  const Case cases[] = {
      // Past the transport's limit: it answers and closes before the upload
      // ends, so the sender may only see the connection go.
      {std::string(2 << 20, 'x'), 413, true},
      {std::string(100 << 10, 'x'), 413, false},  // past the service's own
      {"{\"data\":", 400, false},
  };
  for (const Case& c : cases) {
    std::optional<net::HttpClientResult> result;
    http_->Send({"POST", base + "/v1/user-data/update", {{"content-type", "application/json"}}, c.body},
                [&](const net::HttpClientResult& r) { result = r; });
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    // Skips the checks only when the connection really went; if an answer did arrive, it must
    // still be a proper 413.
    if (c.mayDropConnection && !result->transportOk) continue;
    EXPECT_EQ(result->status, c.status) << result->error;
    EXPECT_NE(result->body.find("\"error\""), std::string::npos);
  }
  // An address that would end the request line early never leaves the client.
  for (const std::string tail : {"/health HTTP/1.1\r\nX-Evil: 1\r\n\r\nGET /v1/stats", "/health\n", "/a b"}) {
    std::optional<net::HttpClientResult> split;
    http_->Send({"GET", base + tail, {}, ""}, [&](const net::HttpClientResult& r) { split = r; });
    ASSERT_TRUE(PumpUntil([&] { return split.has_value(); }));
    EXPECT_FALSE(split->transportOk);
    EXPECT_NE(split->error.find("control character"), std::string::npos) << split->error;
  }
  std::optional<net::HttpClientResult> health;
  // Uses the same HTTP client as the failed requests, so both it and the server must have come
  // through them.
  http_->Send({"GET", base + "/health", {}, ""}, [&](const net::HttpClientResult& r) { health = r; });
  ASSERT_TRUE(PumpUntil([&] { return health.has_value(); }));
  EXPECT_EQ(health->status, 200);
}

TEST_F(BackendClientTest, AnswersForADestroyedClientAreDropped) {
  bool called = false;
  client_->GetTime([&](std::int64_t) { called = true; }, [&](const ServiceError&) { called = true; });
  // Destroyed while the call is under way and before the dispatcher is drained, so the callbacks
  // can't have run yet.
  client_.reset();
  // The answer still arrives on the dispatcher, and is dropped there.
  ASSERT_TRUE(dispatcher_.WaitForPost(engine::testing::kHangGuard));
  // One drained post proves that the answer did arrive; without this, an untouched flag could just
  // mean nothing came.
  ASSERT_EQ(dispatcher_.Drain(), 1u);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace cloud
