/*
 * Builds a complete backend for each test and calls it in process. SetUp makes an empty directory,
 * and a database when the engine is Postgres, fills the options, lets Configure change them and
 * starts the service. Post, Get and Guest all go through Send, which hands a request to Handle and
 * parses the answer into a Reply. The service reads its time from now_, so a test moves the clock
 * by writing to it.
 */
#include "tests/platform/cloud/BackendFixture.h"

#include <boost/asio/post.hpp>

#include <ctime>
#include <filesystem>

#include "platform/engine/core/Debug.h"
#include "platform/net/SignedToken.h"
#include "tests/platform/cloud/PostgresCluster.h"

namespace cloud::testing {
namespace json = boost::json;

// Gives an empty string when the answer carries no error, which lets a table of cases expect ""
// for success. An error object without a code makes at() throw.
std::string Reply::ErrorCode() const {
  if (!body.is_object() || !body.as_object().contains("error")) return {};
  return std::string(body.at("error").at("code").as_string());
}

std::string Reply::ErrorMessage() const {
  if (!body.is_object() || !body.as_object().contains("error")) return {};
  return std::string(body.at("error").at("message").as_string());
}

// timegm reads the fields as UTC, so the machine's time zone has no effect. Month and day count
// from 1: UtcMs(1970, 1, 2) is 86400000.
std::int64_t UtcMs(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return static_cast<std::int64_t>(timegm(&tm)) * 1000;
}

std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
  switch (info.param) {
    case Engine::Sqlite: return "Sqlite";
    case Engine::Postgres: return "Postgres";
    case Engine::SqliteServer: return "SqliteServer";
  }
  return "Unknown";
}

// The failing and skipping macros return from here early with service_ still null. The test body
// is then not run, but TearDown is.
void BackendFixture::SetUp() {
  engine::Debug::SetThreshold(engine::LogSeverity::Warning);
  now_ = UtcMs(2026, 12, 23, 12);
  const char* tmp = std::getenv("TRUCO_TEST_TMP");
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "_" + test->name();
  // Parameterized names contain slashes, which would make nested directories:
  // Engines/BackendEconomy plus a test ending in /Sqlite becomes one flat name. The engine stays
  // in it, so the engines do not share a directory.
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  tempDir_ = (std::filesystem::path(tmp ? tmp : std::filesystem::temp_directory_path().string()) / ("backend-" + name)).string();
  // Clears what an interrupted run may have left, since its accounts and balances would upset the
  // expected numbers.
  std::filesystem::remove_all(tempDir_);
  std::filesystem::create_directories(tempDir_);

  BackendOptions options;
  options.dataDir = tempDir_;
  // Scores are taken as sent; the weekly growth rule has tests of its own.
  options.leaderboard.pointsPerWin = 0;
  if (GetParam() == Engine::Postgres) {
    std::string why;
    PostgresCluster* cluster = PostgresCluster::Shared(&why);
    if (!cluster) {
      // Only a machine without the server may skip; where it is installed, and
      // always in CI, a cluster that does not start is a fault to see.
      if (PostgresCluster::Installed() || std::getenv("CI")) FAIL() << "PostgreSQL cluster did not start: " << why;
      GTEST_SKIP() << "PostgreSQL not installed: " << why;
    }
    std::string db = "t_" + name;
    for (char& c : db) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // PostgreSQL identifiers hold at most 63 bytes, so the name is cut to 60. Tests that differ
    // only beyond that point would ask for the same name.
    databaseUrl_ = cluster->CreateDatabase(db.substr(0, 60));
    options.databaseUrl = databaseUrl_;
  }
  const char* source = std::getenv("TRUCO_SOURCE_DIR");
  options.seedFile = std::string(source ? source : ".") + "/assets/backend/seed.json";
  options.identitySecret = kIdentitySecret;
  options.operatorKey = kOperatorKey;
  options.roomsSecret = kRoomsSecret;
  options.clock = [this] { return now_.load(); };
  if (GetParam() == Engine::SqliteServer) {
    flushers_ = std::make_unique<boost::asio::thread_pool>(2);
    // Posting returns at once and the task runs on a pool thread, not on the thread that handles
    // the request.
    options.schedule = [this](std::function<void()> task) { boost::asio::post(*flushers_, std::move(task)); };
  }
  // Comes after the defaults, so an override wins, and before the service is built from the
  // options.
  Configure(options);
  service_ = std::make_unique<BackendService>(options);
  std::string error;
  ASSERT_TRUE(service_->Start(&error)) << error;
}

void BackendFixture::TearDown() {
  // The order matters: the pool must still be there while the service stops, join waits for the
  // tasks already posted, and only then are the service and its files removed.
  if (service_) service_->Stop();
  if (flushers_) flushers_->join();
  service_.reset();
  std::error_code ec;
  std::filesystem::remove_all(tempDir_, ec);
}

Reply BackendFixture::Send(const std::string& method, const std::string& path, const std::string& body,
                           const std::string& token, const std::string& contentType) {
  net::HttpRequest request;
  request.method = method;
  // "/v1/catalog?version=Catalog" becomes target "/v1/catalog" and query "version=Catalog";
  // without a question mark the whole path is the target.
  const size_t q = path.find('?');
  request.target = path.substr(0, q);
  if (q != std::string::npos) request.query = path.substr(q + 1);
  request.body = body;
  request.remoteAddress = "127.0.0.1";
  if (!contentType.empty()) request.headers["content-type"] = contentType;
  if (!token.empty()) request.headers["authorization"] = "Bearer " + token;
  // Runs on the caller's thread, so tests that call from several threads reach the service
  // concurrently.
  const net::HttpResponse response = service_->Handle(request);
  Reply reply;
  reply.status = response.status;
  boost::system::error_code ec;
  reply.body = json::parse(response.body, ec);
  // EXPECT, because ASSERT cannot be used in a function that returns a value. The body is null
  // after a failed parse.
  EXPECT_FALSE(ec) << "answer is not JSON: " << response.body;
  return reply;
}

Reply BackendFixture::Post(const std::string& path, const json::value& body, const std::string& token) {
  return Send("POST", path, json::serialize(body), token);
}

Reply BackendFixture::Get(const std::string& path, const std::string& token) { return Send("GET", path, "", token, ""); }

std::string BackendFixture::Guest(const std::string& androidId, std::string* playerId) {
  Reply r = Post("/v1/login/android", {{"androidId", androidId}, {"createAccount", true}});
  EXPECT_EQ(r.status, 200) << json::serialize(r.body);
  // On a failed sign-in the token is empty and playerId is left as it was.
  if (r.status != 200) return {};
  if (playerId) *playerId = std::string(r["playerId"].as_string());
  return std::string(r["sessionToken"].as_string());
}

std::string BackendFixture::SocialToken(const std::string& kind, const std::string& subject, std::int64_t expUnixS,
                                        const std::string& secret) {
  // Zero stands for ten minutes from the injected clock, not the real one; now_ is in milliseconds
  // and the expiry in seconds.
  if (expUnixS == 0) expUnixS = now_ / 1000 + 600;
  const std::string payload = json::serialize(json::object{{"kind", kind}, {"sub", subject}, {"name", "Ana"}, {"exp", expUnixS}});
  return net::SignedToken::Sign(payload, secret);
}

}  // namespace cloud::testing
