// Valid requests for every route, mutated at random (bodies cut, bytes
// changed, fields of the wrong type, tokens swapped, the clock jumped), fed to
// the backend: every answer must be a JSON reply, never a server error, and
// the account must stay sound (no negative balance). Runs for a time budget:
// TRUCO_FUZZ_SECONDS (the asan preset sets a long one), a second by default.

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <chrono>
#include <cstdlib>
#include <random>

#include "platform/cloud/server/BackendService.h"
#include "tests/platform/cloud/BackendFixture.h"

namespace cloud::testing {
namespace {
namespace json = boost::json;

using BackendFuzz = BackendFixture;

// One well-formed request; the body is empty for the GET routes, and Mutate leaves an empty string
// as it is.
struct Seed {
  const char* method;
  const char* path;
  const char* body;
};

// Each round picks one entry at random. The change and purchase ids are fixed, so the same request
// comes round many times and the handling of repeated ids is exercised along with first uses.
const Seed kSeeds[] = {
    {"POST", "/v1/login/android", R"({"androidId":"fuzz_Game","createAccount":true,"infoRequest":{"userDataKeys":["a","b"],"titleData":true,"accountInfo":true,"balances":true,"profile":true,"statistics":["Leaderboard"]}})"},
    {"POST", "/v1/login/facebook", R"({"accessToken":"eyJ.abc","createAccount":false})"},
    {"POST", "/v1/info", R"({"infoRequest":{"accountInfo":true,"profile":true,"userDataKeys":["a"]}})"},
    {"GET", "/v1/profile?playerId=0123456789ABCDEF", ""},
    {"POST", "/v1/profile/display-name", R"({"displayName":"João Silva"})"},
    {"POST", "/v1/profile/avatar-url", R"({"avatarUrl":"https://img.example/a.png"})"},
    {"POST", "/v1/profile/language", R"({"language":"pt"})"},
    {"POST", "/v1/user-data/get", R"({"playerId":"","keys":["a","b"]})"},
    {"POST", "/v1/user-data/update", R"({"data":{"a":"1","b":null,"c":"x"},"permission":"private"})"},
    {"POST", "/v1/statistics/update", R"({"statistics":[{"name":"Leaderboard","value":40},{"name":"Leaderboard","value":41}]})"},
    {"POST", "/v1/statistics/get", R"({"names":["Leaderboard"]})"},
    {"POST", "/v1/leaderboard", R"({"statistic":"Leaderboard","startPosition":0,"maxResults":20})"},
    {"POST", "/v1/leaderboard/around", R"({"statistic":"Leaderboard","maxResults":3})"},
    {"GET", "/v1/currency", ""},
    {"POST", "/v1/currency/add", R"({"currency":"GO","amount":50,"reason":"match win","changeId":"c1"})"},
    {"POST", "/v1/currency/subtract", R"({"currency":"GO","amount":300,"changeId":"c2"})"},
    {"GET", "/v1/currency/ledger", ""},
    {"GET", "/v1/catalog?version=Catalog", ""},
    {"GET", "/v1/inventory", ""},
    {"POST", "/v1/inventory/purchase", R"({"catalog":"Catalog","itemId":"tradiciona01","currency":"GO","price":500,"purchaseId":"p1"})"},
    {"POST", "/v1/inventory/consume", R"({"instanceId":"0123456789ABCDEF","count":1})"},
    {"POST", "/v1/link/android", R"({"androidId":"fuzz2_Game","force":true})"},
    {"POST", "/v1/unlink/android", "{}"},
    {"POST", "/v1/events", R"({"name":"login","body":{"type":"Guest","n":[1,2,{"x":null}]}})"},
    {"POST", "/v1/rooms/ticket", "{}"},
    {"POST", "/v1/support", R"({"action":"sendemail","name":"Ana","message":"Travou"})"},
    {"GET", "/v1/operator/support-messages?after=0", ""},
    {"POST", "/v1/operator/support-messages/read", R"({"upTo":3})"},
    {"GET", "/v1/time", ""},
    {"GET", "/v1/stats", ""},
};

// Works on its own copy and makes one to four edits, each at a random place. The loop ends early
// once a cut has emptied the string, because taking a remainder by a size of zero is undefined.
std::string Mutate(std::string s, std::mt19937& rng) {
  static const char kBytes[] = "{}[]\",:0123456789-.aetrnulsfe\\ %+&=\x01\xff";
  static const char* kValues[] = {"null", "true", "-1", "1e400", "18446744073709551616", "\"\"", "[]", "{}",
                                  "\"\\u0000\"", "9223372036854775807", "\"%C3\""};
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int e = 0; e < edits && !s.empty(); ++e) {
    const size_t at = rng() % s.size();
    switch (rng() % 5) {
      // The - 1 leaves out the literal's terminating zero.
      case 0: s[at] = kBytes[rng() % (sizeof(kBytes) - 1)]; break;
      // erase stops at the end of the string, so a count that runs past it is harmless.
      case 1: s.erase(at, 1 + rng() % 8); break;
      case 2: s.insert(at, 1, kBytes[rng() % (sizeof(kBytes) - 1)]); break;
      case 3: s = s.substr(0, at); break;
      case 4: {
        // A value swapped for one of another type or out of range.
        const size_t colon = s.find(':', at);
        // With no colon from here on there is nothing to swap; the edit is spent without a change.
        if (colon == std::string::npos) break;
        // The value is taken to end at the next comma or closing brace: in {"amount":50,"x":1}
        // with at = 3 the 50 is replaced. A nested object or a string with a comma is cut in its
        // middle, which gives broken JSON as well as wrong types.
        const size_t end = s.find_first_of(",}", colon + 1);
        s.replace(colon + 1, (end == std::string::npos ? s.size() : end) - colon - 1, kValues[rng() % std::size(kValues)]);
        break;
      }
    }
  }
  return s;
}

double BudgetSeconds() {
  const char* text = std::getenv("TRUCO_FUZZ_SECONDS");
  // atof gives 0 for text that is not a number, so an unset, zero, negative or unreadable setting
  // falls back to one second.
  const double seconds = text ? std::atof(text) : 0;
  return seconds > 0 ? seconds : 1.0;
}

TEST_P(BackendFuzz, MutatedRequestsGetJsonRepliesAndNeverAServerError) {
  std::string playerId;
  // The first token is the account whose balance is checked below. The others are a second
  // account, no token, one that was never issued, and the operator key for the operator routes.
  const std::vector<std::string> tokens = {Guest("fuzz_Game", &playerId), Guest("fuzz_other_Game"), "",
                                           "not-a-session", kOperatorKey};
  // A fixed seed, and no draw depends on an answer, so each run sends the same sequence; only how
  // far it gets varies with the budget and the machine. Adding a seed or a draw changes the
  // sequence.
  std::mt19937 rng(20261225);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(BudgetSeconds());
  int requests = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const Seed& seed = kSeeds[rng() % std::size(kSeeds)];
    std::string path = seed.path;
    std::string body = seed.body;
    // Three bodies in four are mutated, and the rest go out valid so that the account keeps
    // gaining and spending.
    if (rng() % 4 != 0) body = Mutate(body, rng);
    if (rng() % 16 == 0) path = Mutate(path, rng);
    // Three times in four the first account, otherwise any of the five: 3/4 + 1/20, or 80 percent
    // of requests, act on the account being watched.
    const std::string& token = tokens[rng() % 4 == 0 ? rng() % tokens.size() : 0];
    const char* contentType = rng() % 8 == 0 ? "application/x-www-form-urlencoded" : "application/json";
    // About one round in twenty moves the clock, only forward, by whole seconds and less than
    // eight days at a time.
    if (rng() % 20 == 0) now_ += static_cast<std::int64_t>(rng() % (8 * 24 * 3600)) * 1000;
    const Reply r = Send(rng() % 32 == 0 ? "PUT" : seed.method, path, body, token, contentType);
    // Checked first because the later checks read members of the body. A fatal assertion stops at
    // the first bad answer and prints the body that caused it.
    ASSERT_TRUE(r.body.is_object()) << seed.path << " " << body;
    ASSERT_LT(r.status, 500) << seed.path << " " << body << " -> " << json::serialize(r.body);
    // A refusal has to name its error code, not just carry a status.
    ASSERT_TRUE(r.status == 200 || !r.ErrorCode().empty()) << seed.path << " " << body;
    if (++requests % 200 == 0) {
      const Reply balance = Get("/v1/currency", tokens[0]);
      // Any other status is let pass, since such an answer has no balances to read and at() would
      // throw.
      if (balance.status == 200) ASSERT_GE(balance["balances"].at("GO").as_int64(), 0);
    }
  }
  // Guards against a run that passes because it hardly sent anything.
  EXPECT_GT(requests, 100);
}

// Each engine runs the loop for the full budget, so the time set is spent twice where both are
// available.
INSTANTIATE_TEST_SUITE_P(Engines, BackendFuzz, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

}  // namespace
}  // namespace cloud::testing
