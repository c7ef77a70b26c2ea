/*
 * Checks what the backend answers when it cannot serve: once when its start failed, once when its
 * database stops under it. Both tests build a BackendService from options and call Handle
 * directly, so no HTTP server takes part. The second runs in order: start a PostgreSQL cluster,
 * check health, stop the cluster, check health again, then read the metrics those two checks left
 * behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/cloud/server/BackendService.h"
#include "tests/platform/cloud/PostgresCluster.h"

namespace cloud {
namespace {

net::HttpRequest HealthRequest() {
  net::HttpRequest request;
  request.method = "GET";
  request.target = "/health";
  return request;
}

// A backend that could not start (here: no seed file) still answers what reaches
// it, with 503, instead of reading routes it never made.
TEST(BackendHealthTest, ABackendThatDidNotStartAnswers503) {
  const char* tmp = std::getenv("TRUCO_TEST_TMP");
  BackendOptions options;
  options.dataDir = (std::filesystem::path(tmp ? tmp : "/tmp") / "backend-not-started").string();
  options.seedFile = options.dataDir + "/no-such-seed.json";
  BackendService backend(options);
  std::string why;
  ASSERT_FALSE(backend.Start(&why));
  for (const char* target : {"/v1/time", "/health"}) {
    net::HttpRequest request = HealthRequest();
    request.target = target;
    EXPECT_EQ(backend.Handle(request).status, 503) << target;
  }
}

// Health is a query, not a constant: a backend whose database is gone says 503.
TEST(BackendHealthTest, HealthAsksTheDatabaseAndTurns503WhenItIsGone) {
  testing::PostgresCluster cluster;
  std::string why;
  if (!cluster.Start(&why)) {
    // A machine without PostgreSQL skips the test, but one that has it installed, or a CI run,
    // fails instead, so a broken cluster cannot pass for a missing one.
    if (testing::PostgresCluster::Installed() || std::getenv("CI")) FAIL() << "PostgreSQL did not start: " << why;
    GTEST_SKIP() << why;
  }
  const char* tmp = std::getenv("TRUCO_TEST_TMP");
  const char* source = std::getenv("TRUCO_SOURCE_DIR");
  BackendOptions options;
  options.dataDir = (std::filesystem::path(tmp ? tmp : "/tmp") / "backend-health").string();
  options.databaseUrl = cluster.CreateDatabase("health");
  options.seedFile = std::string(source ? source : ".") + "/assets/backend/seed.json";
  options.postgresPoolSize = 1;
  BackendService backend(options);
  ASSERT_TRUE(backend.Start(&why)) << why;

  net::HttpResponse up = backend.Handle(HealthRequest());
  EXPECT_EQ(up.status, 200);
  EXPECT_NE(up.body.find("\"ok\""), std::string::npos) << up.body;

  cluster.Stop();
  net::HttpResponse down = backend.Handle(HealthRequest());
  EXPECT_EQ(down.status, 503);
  EXPECT_NE(down.body.find("the database does not answer"), std::string::npos) << down.body;
  net::PrometheusText metrics;
  backend.WriteMetrics(metrics);
  // Two health checks ran and only the second failed, so the failure counter stands at 1, not 2.
  EXPECT_NE(metrics.text().find("truco_backend_health_failures_total 1\n"), std::string::npos);
  // Requests are counted per status: the earlier 200 must not add to the 503 series, which is also
  // 1.
  EXPECT_NE(metrics.text().find("route=\"/health\",method=\"GET\",status=\"503\"} 1\n"), std::string::npos)
      << metrics.text();
}

}  // namespace
}  // namespace cloud
