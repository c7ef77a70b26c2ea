#pragma once
// A backend service on a fresh database of either engine, called through
// Handle with real requests (no sockets), on an injected clock.

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/thread_pool.hpp>
#include <boost/json.hpp>
#include <memory>
#include <string>

#include "platform/cloud/server/BackendService.h"

namespace cloud::testing {

// SqliteServer: SQLite with commits grouped as truco-server groups them
// (deferred, flushed from other threads), for the concurrency tests.
enum class Engine { Sqlite, Postgres, SqliteServer };

struct Reply {
  int status = 0;
  boost::json::value body;

  std::string ErrorCode() const;
  std::string ErrorMessage() const;
  const boost::json::value& operator[](std::string_view key) const { return body.as_object().at(key); }
};

std::int64_t UtcMs(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
std::string EngineName(const ::testing::TestParamInfo<Engine>& info);

class BackendFixture : public ::testing::TestWithParam<Engine> {
 protected:
  static constexpr const char* kIdentitySecret = "test-identity-secret";
  static constexpr const char* kOperatorKey = "test-operator-key";
  static constexpr const char* kRoomsSecret = "test-rooms-secret";

  void SetUp() override;
  void TearDown() override;
  // Overrides applied before Start.
  virtual void Configure(BackendOptions&) {}

  Reply Send(const std::string& method, const std::string& path, const std::string& body,
             const std::string& token = "", const std::string& contentType = "application/json");
  Reply Post(const std::string& path, const boost::json::value& body, const std::string& token = "");
  Reply Get(const std::string& path, const std::string& token = "");

  // Signs in (creating) with a device id; returns the session token.
  std::string Guest(const std::string& androidId, std::string* playerId = nullptr);
  // A social credential as the identity provider would sign it.
  std::string SocialToken(const std::string& kind, const std::string& subject, std::int64_t expUnixS = 0,
                          const std::string& secret = kIdentitySecret);

  std::atomic<std::int64_t> now_{0};
  std::unique_ptr<boost::asio::thread_pool> flushers_;
  std::unique_ptr<BackendService> service_;
  std::string databaseUrl_;
  std::string tempDir_;
};

}  // namespace cloud::testing
