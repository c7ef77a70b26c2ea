#include "platform/cloud/server/BackendService.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <boost/json.hpp>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "platform/engine/core/Debug.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpServer.h"
#include "platform/net/IoThread.h"

namespace cloud {
namespace {
namespace json = boost::json;

// The service wired as truco-server wires it: replies through the server's
// asynchronous handler, commits grouped per turn of all its loops. Several
// clients sign up at once; every reply must find its account already in the
// file, seen through a connection of its own.
void SignUpsAnswerOnlyOnceCommitted(int threads) {
  engine::Debug::SetThreshold(engine::LogSeverity::Warning);
  const char* tmp = std::getenv("TRUCO_TEST_TMP");
  const std::filesystem::path dir =
      std::filesystem::path(tmp ? tmp : "/tmp") / ("backend-group-commit-test-" + std::to_string(threads));
  std::filesystem::remove_all(dir);

  net::HttpServerOptions serverOptions;
  serverOptions.threads = threads;
  net::HttpServer server(serverOptions);
  BackendOptions options;
  options.dataDir = dir.string();
  const char* source = std::getenv("TRUCO_SOURCE_DIR");
  options.seedFile = std::string(source ? source : ".") + "/assets/backend/seed.json";
  options.roomsSecret = "rooms";
  options.schedule = [&server](std::function<void()> task) { server.PostAfterAll(std::move(task)); };
  BackendService service(options);
  std::string error;
  ASSERT_TRUE(service.Start(&error)) << error;
  server.SetAsyncRequestHandler([&](const net::HttpRequest& request, net::HttpServer::Responder respond) {
    service.HandleAsync(request, std::move(respond));
  });
  ASSERT_TRUE(server.Start(&error)) << error;

  sqlite3* outside = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir / "backend.sqlite3").c_str(), &outside, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* find = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(outside, "SELECT account_id FROM identities WHERE external_id = ?1", -1, &find, nullptr),
            SQLITE_OK);

  net::IoThread io;
  io.Start();
  net::HttpClientOptions clientOptions;
  clientOptions.maxIdlePerHost = 32;
  net::HttpClient http(io, nullptr, clientOptions);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/v1/login/android";

  constexpr int kClients = 12;
  constexpr int kSignUpsEach = 15;
  std::mutex mutex;
  std::condition_variable allDone;
  int finished = 0;
  std::vector<std::string> problems;
  // Client callbacks run on the one I/O thread, which alone uses `find`.
  std::function<void(int, int)> signUp = [&](int client, int n) {
    const std::string device = "group_" + std::to_string(client) + "_" + std::to_string(n);
    net::HttpClientRequest request{"POST", url, {{"content-type", "application/json"}},
                                   json::serialize(json::object{{"androidId", device}, {"createAccount", true}})};
    http.Send(std::move(request), [&, client, n, device](const net::HttpClientResult& r) {
      std::string problem;
      if (!r.transportOk || r.status != 200) {
        problem = device + " status=" + std::to_string(r.status) + " " + r.body;
      } else {
        const std::string playerId(json::parse(r.body).at("playerId").as_string());
        sqlite3_reset(find);
        sqlite3_bind_text(find, 1, device.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(find) != SQLITE_ROW) {
          problem = device + " answered before its account was committed";
        } else if (reinterpret_cast<const char*>(sqlite3_column_text(find, 0)) != playerId) {
          problem = device + " committed under another account";
        }
      }
      if (!problem.empty()) {
        std::lock_guard lock(mutex);
        problems.push_back(problem);
      }
      if (n + 1 < kSignUpsEach) return signUp(client, n + 1);
      std::lock_guard lock(mutex);
      ++finished;
      allDone.notify_one();
    });
  };
  for (int c = 0; c < kClients; ++c) signUp(c, 0);
  {
    std::unique_lock lock(mutex);
    // Only a guard against a hang: the clients normally end in well under a second.
    ASSERT_TRUE(allDone.wait_for(lock, std::chrono::seconds(60), [&] { return finished == kClients; }));
  }
  io.Stop();
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
  EXPECT_EQ(service.Stats().requests, static_cast<std::uint64_t>(kClients * kSignUpsEach));

  sqlite3_finalize(find);
  sqlite3_close(outside);
  server.Stop();
  service.Stop();
  std::filesystem::remove_all(dir);
}

TEST(BackendGroupCommitTest, RepliesOverLoopbackComeOnlyAfterTheirAccountsAreCommitted) {
  SignUpsAnswerOnlyOnceCommitted(1);
}

// Requests of every loop share one commit; each loop's replies still wait for it.
TEST(BackendGroupCommitTest, WithALoopPerThreadRepliesStillWaitForTheirCommit) { SignUpsAnswerOnlyOnceCommitted(4); }

}  // namespace
}  // namespace cloud
