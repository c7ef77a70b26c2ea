// Two backend nodes on one PostgreSQL database serve the same players as one
// node would: purchases split over both never overdraw nor repeat, a session
// made on one is taken by the other and one ended on one is soon refused by
// the other, the weekly board is one board, and
// nodes whose clocks disagree read one time, the database's.

#include "platform/cloud/server/BackendService.h"

#include <boost/json.hpp>

#include <atomic>
#include <chrono>
#include <pqxx/pqxx>
#include <set>
#include <thread>

#include "tests/platform/cloud/BackendFixture.h"

namespace cloud::testing {
namespace {
namespace json = boost::json;

class BackendNodes : public BackendFixture {
 protected:
  void Configure(BackendOptions& options) override { options_ = options; }

  void SetUp() override {
    BackendFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    second_ = std::make_unique<BackendService>(options_);
    std::string error;
    ASSERT_TRUE(second_->Start(&error)) << error;
  }
  void TearDown() override {
    if (second_) second_->Stop();
    second_.reset();
    BackendFixture::TearDown();
  }

  BackendService& Node(int n) { return n == 0 ? *service_ : *second_; }

  Reply PostTo(int node, const std::string& path, const json::value& body, const std::string& token = "") {
    net::HttpRequest request;
    request.method = "POST";
    request.target = path;
    request.body = json::serialize(body);
    request.remoteAddress = "127.0.0.1";
    request.headers["content-type"] = "application/json";
    if (!token.empty()) request.headers["authorization"] = "Bearer " + token;
    const net::HttpResponse response = Node(node).Handle(request);
    Reply reply;
    reply.status = response.status;
    boost::system::error_code ec;
    reply.body = json::parse(response.body, ec);
    return reply;
  }

  std::string GuestOn(int node, const std::string& androidId) {
    Reply r = PostTo(node, "/v1/login/android", {{"androidId", androidId}, {"createAccount", true}});
    EXPECT_EQ(r.status, 200) << json::serialize(r.body);
    return r.status == 200 ? std::string(r["sessionToken"].as_string()) : std::string();
  }

  BackendOptions options_;
  std::unique_ptr<BackendService> second_;
};

json::object Buy(const std::string& purchaseId) {
  return {{"catalog", "Catalog"}, {"itemId", "tradiciona01"}, {"currency", "GO"}, {"price", 500}, {"purchaseId", purchaseId}};
}

TEST_P(BackendNodes, FiftyPurchasesOverTwoNodesWithMoneyForThreeBuyThree) {
  const std::string token = GuestOn(0, "rush_Game");
  // 1000 to start with; take it to 1500: three packs of 500.
  ASSERT_EQ(PostTo(1, "/v1/currency/add", {{"currency", "GO"}, {"amount", 500}}, token).status, 200);
  constexpr int kPurchases = 50;
  std::atomic<int> granted{0}, refused{0}, other{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kPurchases; ++i) {
    threads.emplace_back([&, i] {
      // Ids repeat in pairs, each pair split over the nodes: a retry that
      // lands on the other node must not pay twice.
      Reply r = PostTo(i % 2, "/v1/inventory/purchase", Buy("p" + std::to_string(i / 2)), token);
      if (r.status == 200 && !r["repeated"].as_bool()) ++granted;
      else if (r.ErrorCode() == "InsufficientFunds") ++refused;
      else if (r.status != 200) ++other;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(granted.load(), 3);
  EXPECT_EQ(other.load(), 0);
  for (int node : {0, 1}) {
    net::HttpRequest get;
    get.method = "GET";
    get.target = "/v1/inventory";
    get.headers["authorization"] = "Bearer " + token;
    json::value inv = json::parse(Node(node).Handle(get).body);
    EXPECT_EQ(inv.at("balances").at("GO").as_int64(), 0) << "node " << node;
    ASSERT_EQ(inv.at("items").as_array().size(), 1u);
    EXPECT_EQ(inv.at("items").at(0).at("remainingUses").as_int64(), 3);
  }
}

TEST_P(BackendNodes, ASessionMadeOnOneNodeWorksOnTheOther) {
  const std::string token = GuestOn(0, "wanderer_Game");
  // Node 1 reads it once (and may keep it); the name written there shows on node 0.
  ASSERT_EQ(PostTo(1, "/v1/profile/display-name", {{"displayName", "Andarilho"}}, token).status, 200);
  Reply info = PostTo(0, "/v1/info", {{"infoRequest", {{"accountInfo", true}, {"profile", true}}}}, token);
  ASSERT_EQ(info.status, 200) << json::serialize(info.body);
  EXPECT_NE(json::serialize(info.body).find("Andarilho"), std::string::npos);
  EXPECT_EQ(PostTo(1, "/v1/info", json::object{}, "not-a-session").ErrorCode(), "SessionExpired");
}

TEST_P(BackendNodes, ASessionEndedOnOneNodeIsRefusedByTheOtherOnceItsHoldPasses) {
  const json::object info{{"infoRequest", {{"accountInfo", true}}}};
  const std::string fb = SocialToken("facebook", "fb-traveller");
  const std::string oldDevice(PostTo(0, "/v1/login/facebook", {{"accessToken", fb}})["sessionToken"].as_string());
  ASSERT_EQ(PostTo(0, "/v1/link/android", {{"androidId", "old_Game"}, {"force", true}}, oldDevice).status, 200);
  ASSERT_EQ(PostTo(1, "/v1/info", info, oldDevice).status, 200) << "node 1 now keeps the session";

  // The account moves to a new device through node 0, which ends the old session.
  const std::string newDevice(PostTo(0, "/v1/login/facebook", {{"accessToken", fb}})["sessionToken"].as_string());
  ASSERT_EQ(PostTo(0, "/v1/unlink/android", json::object{}, newDevice).status, 200);
  ASSERT_EQ(PostTo(0, "/v1/link/android", {{"androidId", "new_Game"}, {"force", true}}, newDevice).status, 200);
  EXPECT_EQ(PostTo(0, "/v1/info", info, oldDevice).ErrorCode(), "SessionRevoked");

  // Node 1 learns it from the database once its short hold has passed.
  now_ += 2001;
  EXPECT_EQ(PostTo(1, "/v1/info", info, oldDevice).ErrorCode(), "SessionRevoked");
  EXPECT_EQ(PostTo(1, "/v1/info", info, newDevice).status, 200);
}

TEST_P(BackendNodes, AWeeklyBoardWrittenOnBothNodesIsOneBoard) {
  std::vector<std::string> tokens;
  for (int i = 0; i < 6; ++i) tokens.push_back(GuestOn(i % 2, "board" + std::to_string(i) + "_Game"));
  for (int i = 0; i < 6; ++i) {
    json::array stats{json::object{{"name", "Leaderboard"}, {"value", 10 * (i + 1)}}};
    ASSERT_EQ(PostTo((i + 1) % 2, "/v1/statistics/update", {{"statistics", stats}}, tokens[i]).status, 200);
  }
  Reply a = PostTo(0, "/v1/leaderboard", {{"statistic", "Leaderboard"}, {"maxResults", 10}}, tokens[0]);
  Reply b = PostTo(1, "/v1/leaderboard", {{"statistic", "Leaderboard"}, {"maxResults", 10}}, tokens[1]);
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(a["entries"], b["entries"]);
  EXPECT_EQ(a["version"], b["version"]);
  ASSERT_EQ(a["entries"].as_array().size(), 6u);
  EXPECT_EQ(a["entries"].at(0).at("value").as_int64(), 60);
}

TEST_P(BackendNodes, NodesWhoseClocksDisagreeFollowTheDatabaseClock) {
  auto system = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  std::vector<std::unique_ptr<BackendService>> nodes;
  std::vector<std::int64_t> times;
  for (std::int64_t skew : {std::int64_t{0}, std::int64_t{-3600 * 1000}, std::int64_t{7 * 24 * 3600 * 1000}}) {
    BackendOptions options = options_;
    options.clock = [system, skew] { return system() + skew; };
    options.followDatabaseClock = true;
    auto& node = nodes.emplace_back(std::make_unique<BackendService>(options));
    std::string error;
    ASSERT_TRUE(node->Start(&error)) << error;
    net::HttpRequest time;
    time.method = "GET";
    time.target = "/v1/time";
    times.push_back(json::parse(node->Handle(time).body).at("unixMs").as_int64());
  }
  // The same cluster on one machine: one clock, read within the test's run.
  for (std::int64_t t : times) EXPECT_NEAR(static_cast<double>(t), static_cast<double>(system()), 10000.0);
  for (auto& node : nodes) node->Stop();
}

INSTANTIATE_TEST_SUITE_P(Engines, BackendNodes, ::testing::Values(Engine::Postgres), EngineName);

}  // namespace
}  // namespace cloud::testing
