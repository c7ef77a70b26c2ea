/*
 * Starts a real server as a child process, sends it HTTP and WebSocket traffic, and checks that
 * the numbers on /metrics move with it. A scrape goes through a small parser, which builds a map
 * from series to value or stops at the first line it rejects and says why in error. The tests
 * check error before they compare values. A series that is absent reads as -1, so a comparison
 * with zero is also a check that it exists. The last test needs no server and feeds the parser
 * short texts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>

#include "platform/net/IoThread.h"
#include "platform/net/WebSocketClient.h"
#include "tests/e2e/ServerProcess.h"

namespace e2e {
namespace {

// The Prometheus text format, strictly enough to catch what a scraper
// refuses: every sample belongs to a declared family (histograms by their
// _bucket/_sum/_count), names and labels are well formed, values are numbers,
// and a histogram's buckets climb to its count.
struct Scrape {
  std::map<std::string, double> samples;  // "name{labels}" -> value
  // Empty when the whole text was accepted. Otherwise samples holds just what was read before the
  // offending line.
  std::string error;

  double Get(const std::string& key) const {
    auto it = samples.find(key);
    return it == samples.end() ? -1 : it->second;
  }
};

// Reads line by line and remembers the declared families in types, so a TYPE line must come before
// the samples it covers. Blank lines and comments other than HELP and TYPE match no pattern and
// are refused as samples.
Scrape Parse(const std::string& text) {
  static const std::regex help(R"(# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) .*)");
  static const std::regex type(R"(# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram|summary|untyped))");
  // Groups count by opening parenthesis: 1 is the name, 2 the braces with their labels, 3 to 6 the
  // label pairs and their escapes, 7 the value. A new group here shifts the m[7] read below.
  static const std::regex sample(
      R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{([a-zA-Z_][a-zA-Z0-9_]*="(\\.|[^"\\])*"(,[a-zA-Z_][a-zA-Z0-9_]*="(\\.|[^"\\])*")*)?\})? (\S+))");
  Scrape scrape;
  std::map<std::string, std::string> types;
  std::istringstream lines(text);
  std::string line;
  std::smatch m;
  // Last bucket seen in the current histogram series. -1 lies below any count, so the first bucket
  // passes.
  double lastBucket = -1;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, m, help)) continue;
    if (std::regex_match(line, m, type)) {
      // The comma operator stores the message first and then returns the whole scrape.
      if (types.count(m[1])) return scrape.error = "family declared twice: " + line, scrape;
      types[m[1]] = m[2];
      continue;
    }
    if (!std::regex_match(line, m, sample)) return scrape.error = "not a sample: " + line, scrape;
    std::string name = m[1], family = name;
    // The full name is tried first, so a counter declared as x_count keeps its own family. Without
    // such a declaration h_bucket is cut to h, and once that is a declared family the remaining
    // suffixes are skipped.
    for (const char* suffix : {"_bucket", "_sum", "_count"}) {
      const std::string s(suffix);
      if (!types.count(family) && name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
        family = name.substr(0, name.size() - s.size());
    }
    if (!types.count(family)) return scrape.error = "no TYPE before " + line, scrape;
    char* end = nullptr;
    const std::string valueText = m[7];
    double value = std::strtod(valueText.c_str(), &end);
    if (valueText == "+Inf") value = INFINITY;
    else if (*end != '\0') return scrape.error = "not a number: " + line, scrape;
    if (types[family] == "histogram" && name != family) {
      if (name == family + "_bucket") {
        // Bucket counts are cumulative, so they may stay level but not fall: 2 followed by 1 is an
        // error.
        if (value < lastBucket) return scrape.error = "buckets go down: " + line, scrape;
        lastBucket = value;
      } else if (name == family + "_count") {
        // The last bucket before _count has to equal it. The reset to -1 then lets the next label
        // set of the same family start again from a low value.
        if (lastBucket != value) return scrape.error = "+Inf bucket is not the count: " + line, scrape;
        lastBucket = -1;
      }
    }
    // The value holds no space, so the last space ends the key even when a label value contains
    // spaces.
    scrape.samples[line.substr(0, line.rfind(' '))] = value;
  }
  return scrape;
}

std::string Server() { return TRUCO_SERVER_PROGRAM; }

// Removes what an earlier run left, so counts and stored data start fresh. The directory itself is
// not created here, and tests need different names to stay apart.
std::string DataDir(const std::string& name) {
  const char* tmp = std::getenv("TRUCO_TEST_TMP");
  auto dir = std::filesystem::path(tmp ? tmp : "/tmp") / name;
  std::filesystem::remove_all(dir);
  return dir.string();
}

TEST(ServerMetricsTest, MetricsParseAndMoveWithTheTraffic) {
  ServerProcess server;
  std::string log;
  // Port 0 lets the system pick a free port; the one it chose is read back through server.port().
  ASSERT_TRUE(server.Start(Server(), {"--port", "0", "--data-dir", DataDir("metrics-both"), "--log-level", "error"},
                           &log))
      << log;
  HttpReply first = HttpGet(server.port(), "/metrics");
  ASSERT_EQ(first.status, 200);
  EXPECT_NE(first.headers.find("text/plain; version=0.0.4"), std::string::npos) << first.headers;
  Scrape before = Parse(first.body);
  ASSERT_EQ(before.error, "") << first.body;
  for (const char* family : {"process_cpu_seconds_total", "process_resident_memory_bytes", "truco_rooms_connections",
                             "truco_rooms_rooms", "truco_rooms_members", "truco_rooms_messages_received_total"})
    EXPECT_GE(before.Get(family), 0) << family;
  // The unit is bytes: a process of 20 MB reported in kilobytes would read about 20000 and fail.
  EXPECT_GT(before.Get("process_resident_memory_bytes"), 1e6);

  for (int i = 0; i < 3; ++i) ASSERT_EQ(HttpGet(server.port(), "/health").status, 200);
  ASSERT_EQ(HttpGet(server.port(), "/v1/no-such-route").status, 404);
  ASSERT_EQ(HttpGet(server.port(), "/v1/stats").status, 403) << "the counts are behind the operator key";
  // A room connection, held open while the next scrape is taken.
  net::IoThread io;
  io.Start();
  bool opened = false;
  std::mutex mutex;
  std::condition_variable cv;
  // The callback may run before or after the wait below begins. The flag, set under the mutex and
  // tested by the wait's predicate, covers both orders.
  net::WebSocketClient socket(io, {}, {[&] {
                                         std::lock_guard lock(mutex);
                                         opened = true;
                                         cv.notify_all();
                                       },
                                       nullptr, nullptr});
  ASSERT_TRUE(socket.Connect("ws://127.0.0.1:" + std::to_string(server.port()) + "/rooms"));
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return opened; }));
  }

  Scrape after = Parse(HttpGet(server.port(), "/metrics").body);
  ASSERT_EQ(after.error, "");
  const std::string health = R"(truco_backend_requests_total{route="/health",method="GET",status="200"})";
  // A route not yet requested has no series and reads -1; max turns that into 0, so the expected
  // value is 3 and not 2.
  EXPECT_EQ(after.Get(health), std::max(0.0, before.Get(health)) + 3);
  EXPECT_EQ(after.Get(R"(truco_backend_requests_total{route="other",method="GET",status="404"})"), 1)
      << "unknown paths share one label, so clients cannot grow the table";
  EXPECT_EQ(after.Get(R"(truco_backend_request_seconds_count{route="/health"})"), after.Get(health));
  // Three health requests, the 404 and the 403 make five. The sixth is left to the socket's
  // upgrade or a scrape, hence a lower bound and no exact number.
  EXPECT_GE(after.Get("truco_http_requests_total"), before.Get("truco_http_requests_total") + 6);
  EXPECT_EQ(after.Get("truco_websocket_connections"), 1);
  EXPECT_EQ(after.Get("truco_rooms_connections"), 1);
}

// The health request comes first, so its series exists by the time of the scrape and must read
// exactly 1 on this fresh server.
TEST(ServerMetricsTest, TheBackendAloneServesItsMetrics) {
  ServerProcess server;
  std::string log;
  ASSERT_TRUE(server.Start(Server(), {"--backend", "--port", "0", "--data-dir", DataDir("metrics-backend"),
                                      "--log-level", "error"},
                           &log))
      << log;
  HttpGet(server.port(), "/health");
  HttpReply reply = HttpGet(server.port(), "/metrics");
  ASSERT_EQ(reply.status, 200);
  Scrape scrape = Parse(reply.body);
  ASSERT_EQ(scrape.error, "") << reply.body;
  EXPECT_EQ(scrape.Get(R"(truco_backend_requests_total{route="/health",method="GET",status="200"})"), 1);
  EXPECT_EQ(scrape.Get("truco_rooms_connections"), -1) << "no room service runs";
}

// In order: a sample without a TYPE, an unquoted label value, a value that is no number, and
// falling buckets. The last text is valid and shows that an escaped quote does not end the label
// value.
TEST(ServerMetricsTest, TheParserRefusesWhatAScraperWould) {
  EXPECT_NE(Parse("x 1\n").error, "");
  EXPECT_NE(Parse("# TYPE x counter\nx{a=b} 1\n").error, "");
  EXPECT_NE(Parse("# TYPE x counter\nx one\n").error, "");
  EXPECT_NE(Parse("# TYPE h histogram\nh_bucket{le=\"1\"} 2\nh_bucket{le=\"+Inf\"} 1\nh_count 1\n").error, "");
  EXPECT_EQ(Parse("# TYPE x counter\nx{a=\"q\\\"\"} 1\n").error, "");
}

}  // namespace
}  // namespace e2e
