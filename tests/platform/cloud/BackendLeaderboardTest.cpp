/*
 * Checks the weekly leaderboard from the week arithmetic up to prizes. The first test calls
 * WeeklyClock alone; the others send requests through the fixture, on SQLite and on PostgreSQL,
 * and move its clock now_ by hand to cross a Monday. Scores go in through the statistics update
 * and are read back through the boards, the statistics or the prize claim. BackendWeeklyRules adds
 * limits on how fast a score may grow, which the plain fixture leaves out so that scores can be
 * posted freely.
 */
#include "platform/cloud/server/WeeklyClock.h"

#include <boost/json.hpp>

#include "platform/cloud/server/BackendRoutes.h"
#include "tests/platform/cloud/BackendFixture.h"

namespace cloud::testing {
namespace {
namespace json = boost::json;

TEST(WeeklyClock, VersionsChangeAtMondayMidnightUtc) {
  struct Case {
    std::int64_t before, at;
  };
  // Each pair is the last second of a Sunday and the Monday midnight after it. The first is the
  // first Monday after the Unix epoch, which fell on a Thursday; the last lies before the epoch,
  // where the milliseconds are negative and a division rounding toward zero would put a moment in
  // the wrong week.
  const Case mondays[] = {
      {UtcMs(1970, 1, 4, 23, 59, 59), UtcMs(1970, 1, 5)},
      {UtcMs(2026, 12, 27, 23, 59, 59), UtcMs(2026, 12, 28)},
      {UtcMs(2024, 3, 3, 23, 59, 59), UtcMs(2024, 3, 4)},
      {UtcMs(1969, 12, 28, 23, 59, 59), UtcMs(1969, 12, 29)},
  };
  for (const Case& c : mondays) {
    const std::int64_t v = WeeklyClock::VersionAt(c.at);
    EXPECT_EQ(WeeklyClock::VersionAt(c.before), v - 1) << BackendRoutes::FormatTime(c.at);
    // UtcMs gives whole seconds, so adding 999 reaches the last millisecond of Sunday, still the
    // old week.
    EXPECT_EQ(WeeklyClock::VersionAt(c.before + 1000 - 1), v - 1);
    EXPECT_EQ(WeeklyClock::VersionStart(v), c.at);
    EXPECT_EQ(WeeklyClock::NextReset(c.before), c.at);
    // A week is closed at its start and open at its end: kWeekMs - 1 after Monday midnight is
    // still version v, one millisecond more is not.
    EXPECT_EQ(WeeklyClock::VersionAt(c.at + WeeklyClock::kWeekMs - 1), v);
  }
}

using BackendLeaderboard = BackendFixture;

// Body of an update with one entry. Without a version the score goes to the week of the service's
// clock; with one, the entry names its week and can be refused if that week is over.
json::object Score(std::int64_t value, std::optional<std::int64_t> version = std::nullopt) {
  json::object entry{{"name", "Leaderboard"}, {"value", value}};
  if (version) entry["version"] = *version;
  return {{"statistics", json::array{entry}}};
}

// Follows one board through its week and over the reset. The clock starts four hours before Monday
// and the posts add only seconds, so all of them fall in the same week.
TEST_P(BackendLeaderboard, WeeklyVersionsPositionsTiesAndTheClosedWeek) {
  now_ = UtcMs(2026, 12, 27, 20);  // Sunday evening
  const std::int64_t week = WeeklyClock::VersionAt(now_);
  std::map<std::string, std::string> tokens, ids;
  for (const char* name : {"Ana", "Bia", "Caio", "Duda"}) {
    tokens[name] = Guest(std::string(name) + "_Game", &ids[name]);
    ASSERT_EQ(Post("/v1/profile/display-name", {{"displayName", std::string(name) + "zinha"}}, tokens[name]).status, 200);
    ASSERT_EQ(Post("/v1/profile/avatar-url", {{"avatarUrl", std::string("https://img.example/") + name}}, tokens[name]).status, 200);
  }
  // Each post comes one second after the last, so equal scores have different times and the order
  // of a tie is decided: Bia reaches 20 a second before Caio and stands above him.
  auto post = [&](const char* who, std::int64_t value) {
    now_ += 1000;
    ASSERT_EQ(Post("/v1/statistics/update", Score(value), tokens[who]).status, 200);
  };
  post("Ana", 10);
  post("Bia", 20);
  post("Caio", 20);  // ties with Bia, who got there first
  post("Duda", 5);
  post("Ana", 10);   // the same value again keeps Ana's place in a tie

  Reply board = Post("/v1/leaderboard", {{"statistic", "Leaderboard"}, {"maxResults", 20}}, tokens["Ana"]);
  ASSERT_EQ(board.status, 200) << json::serialize(board.body);
  EXPECT_EQ(board["version"].as_int64(), week);
  EXPECT_EQ(board["nextReset"].as_string(), "2026-12-28T00:00:00Z");
  const char* order[] = {"Bia", "Caio", "Ana", "Duda"};
  const json::array& entries = board["entries"].as_array();
  ASSERT_EQ(entries.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(entries[i].at("playerId").as_string(), ids[order[i]]);
    EXPECT_EQ(entries[i].at("position").as_int64(), static_cast<std::int64_t>(i));
  }
  EXPECT_EQ(entries[0].at("displayName").as_string(), "Biazinha");
  EXPECT_EQ(entries[0].at("avatarUrl").as_string(), "https://img.example/Bia");

  // Positions count from zero, so startPosition 2 is the third row, Ana's, and the row keeps its
  // place on the whole board, not its index in the page.
  Reply page = Post("/v1/leaderboard", {{"statistic", "Leaderboard"}, {"startPosition", 2}, {"maxResults", 1}}, tokens["Ana"]);
  ASSERT_EQ(page["entries"].as_array().size(), 1u);
  EXPECT_EQ(page["entries"].at(0).at("playerId").as_string(), ids["Ana"]);
  EXPECT_EQ(page["entries"].at(0).at("position").as_int64(), 2);

  // With room for one row, the board around a player is that player's own row.
  Reply me = Post("/v1/leaderboard/around", {{"statistic", "Leaderboard"}, {"maxResults", 1}}, tokens["Caio"]);
  ASSERT_EQ(me["entries"].as_array().size(), 1u);
  EXPECT_EQ(me["entries"].at(0).at("position").as_int64(), 1);
  EXPECT_EQ(me["entries"].at(0).at("value").as_int64(), 20);
  // Three rows around Ana at position 2 are positions 1 to 3, so the first is Caio's.
  Reply near = Post("/v1/leaderboard/around", {{"statistic", "Leaderboard"}, {"maxResults", 3}}, tokens["Ana"]);
  ASSERT_EQ(near["entries"].as_array().size(), 3u);
  EXPECT_EQ(near["entries"].at(0).at("playerId").as_string(), ids["Caio"]);

  // Monday 00:00 UTC: a new week; last week's board stays as it was.
  now_ = UtcMs(2026, 12, 28);
  Reply fresh = Post("/v1/leaderboard", {{"statistic", "Leaderboard"}}, tokens["Ana"]);
  EXPECT_EQ(fresh["version"].as_int64(), week + 1);
  EXPECT_TRUE(fresh["entries"].as_array().empty());
  EXPECT_EQ(fresh["nextReset"].as_string(), "2027-01-04T00:00:00Z");
  EXPECT_TRUE(Post("/v1/leaderboard/around", {{"statistic", "Leaderboard"}, {"maxResults", 1}}, tokens["Ana"])["entries"]
                  .as_array().empty());

  // The week has just ended, so a score sent for it by number is refused and the old board keeps
  // Duda's 5, as read back below.
  Reply closed = Post("/v1/statistics/update", Score(99, week), tokens["Duda"]);
  EXPECT_EQ(closed.status, 409);
  EXPECT_EQ(closed.ErrorCode(), "StatisticVersionClosed");
  EXPECT_NE(closed.ErrorMessage().find("closed"), std::string::npos);
  ASSERT_EQ(Post("/v1/statistics/update", Score(5), tokens["Duda"]).status, 200);

  Reply last = Post("/v1/leaderboard", {{"statistic", "Leaderboard"}, {"version", week}, {"maxResults", 20}}, tokens["Duda"]);
  ASSERT_EQ(last["entries"].as_array().size(), 4u);
  EXPECT_EQ(last["entries"].at(3).at("playerId").as_string(), ids["Duda"]);
  EXPECT_EQ(last["entries"].at(3).at("value").as_int64(), 5);
  EXPECT_EQ(Post("/v1/leaderboard", {{"statistic", "Leaderboard"}}, tokens["Duda"])["entries"].as_array().size(), 1u);

  // The sign-in data carries this week's value only.
  Reply signIn = Post("/v1/login/android", {{"androidId", "Bia_Game"}, {"infoRequest", {{"statistics", json::array{"Leaderboard"}}}}});
  // Bia scored 20 last week and nothing since, so the list is empty instead of carrying the old
  // score.
  EXPECT_TRUE(signIn["info"].at("statistics").as_array().empty());

  EXPECT_EQ(Post("/v1/leaderboard", {{"statistic", "Other"}}, tokens["Ana"]).ErrorCode(), "StatisticNotFound");
  // The current week is now week + 1, so week + 2 has not begun and asking for it is a bad
  // request.
  EXPECT_EQ(Post("/v1/leaderboard", {{"statistic", "Leaderboard"}, {"version", week + 2}}, tokens["Ana"]).status, 400);
}

// The good entry goes first in each batch, so an update that wrote entries as it read them would
// leave a 40 behind. Each case checks both the error code and that nothing is stored.
TEST_P(BackendLeaderboard, AnUpdateWithOneBadEntryWritesNothing) {
  const std::string token = Guest("batch_Game");
  const std::int64_t week = WeeklyClock::VersionAt(now_);
  const json::object good{{"name", "Leaderboard"}, {"value", 40}};
  struct Case {
    json::value bad;
    const char* code;
  };
  const Case cases[] = {
      {json::object{{"name", "Other"}, {"value", 5}}, "StatisticNotFound"},
      {json::object{{"name", "Leaderboard"}, {"value", -1}}, "AmountOutOfRange"},
      {json::object{{"name", "Leaderboard"}, {"value", 7}, {"version", week - 1}}, "StatisticVersionClosed"},
      {json::string("Leaderboard"), "InvalidRequest"},
  };
  for (const Case& c : cases) {
    Reply r = Post("/v1/statistics/update", {{"statistics", json::array{good, c.bad}}}, token);
    EXPECT_EQ(r.ErrorCode(), c.code) << json::serialize(c.bad);
    Reply stats = Post("/v1/statistics/get", {{"names", json::array{"Leaderboard"}}}, token);
    EXPECT_TRUE(stats["statistics"].as_array().empty()) << "the good entry before " << json::serialize(c.bad)
                                                        << " was written alone";
  }
  // The same good entry alone is accepted, which shows that the refusals above came from the entry
  // beside it.
  ASSERT_EQ(Post("/v1/statistics/update", {{"statistics", json::array{good}}}, token).status, 200);
  EXPECT_EQ(Post("/v1/statistics/get", {{"names", json::array{"Leaderboard"}}}, token)["statistics"].at(0).at("value"), 40);
}

class BackendWeeklyRules : public BackendFixture {
 protected:
  // A win is worth 5 points and two wins need at least 60 seconds between them, so a score can
  // grow by 5 a minute at most.
  void Configure(BackendOptions& o) override {
    o.leaderboard.pointsPerWin = 5;
    o.leaderboard.minWinMs = 60 * 1000;
  }
  // Returns the value the server kept, which may differ from the one posted: a score over the
  // limit is cut down and still answered with 200, not refused.
  std::int64_t Posted(std::int64_t value, const std::string& token) {
    Reply r = Post("/v1/statistics/update", Score(value), token);
    EXPECT_EQ(r.status, 200) << json::serialize(r.body);
    return r["statistics"].at(0).at("value").as_int64();
  }
};

TEST_P(BackendWeeklyRules, AWeekStartsFromZeroAndGrowsOnlyAsFastAsWins) {
  now_ = UtcMs(2026, 12, 22, 12);
  const std::string token = Guest("rules_Game");
  // The kept score goes 0 to 5 for a claim of 40, stays 5 for a claim made at the same moment,
  // reaches 10 a minute later, and stays 10 when 3 is posted.
  EXPECT_EQ(Posted(40, token), 5) << "a client's own total is bounded by one win";
  EXPECT_EQ(Posted(10, token), 5) << "no second win within a match's length";
  now_ += 60 * 1000;
  EXPECT_EQ(Posted(10, token), 10);
  now_ += 60 * 1000;
  EXPECT_EQ(Posted(3, token), 10) << "an older copy never lowers the week's score";
  // Monday: the device still holds last week's 10 and adds a win's 5.
  now_ = UtcMs(2026, 12, 28, 9);
  // Signing in again with the same device gives a fresh session for the same account. The claim of
  // 15 is measured from the new week's zero, not from last week's 10, so one win's 5 is kept.
  EXPECT_EQ(Posted(15, Guest("rules_Game")), 5) << "the new week starts from zero";
}

TEST_P(BackendWeeklyRules, LastWeeksFirstThreeArePaidOncePerWeek) {
  now_ = UtcMs(2026, 12, 22, 12);
  std::map<std::string, std::string> tokens;
  const char* names[] = {"Ana", "Bia", "Caio", "Duda", "Eva"};
  for (const char* name : names) tokens[name] = Guest(std::string(name) + "_Prize");
  // Ana wins four times, Bia three, Caio two, Duda one; Eva never plays.
  for (int round = 0; round < 4; ++round) {
    // Just over the 60 seconds a win needs, so each post counts in full. Round by round the posts
    // are 5, 10, 15 and 20 with one player fewer each time, which leaves Ana 20, Bia 15, Caio 10
    // and Duda 5.
    now_ += 61 * 1000;
    for (int i = 0; i < 4 - round; ++i) Posted(5 * (round + 1), tokens[names[i]]);
  }
  auto claim = [&](const char* who) { return Post("/v1/leaderboard/weekly-prize", json::object{}, tokens[who]); };
  // A claim looks at the week before the current one, and nobody had played then.
  Reply early = claim("Ana");
  EXPECT_EQ(early["prize"].as_int64(), 0) << "this week's board pays nothing yet";

  now_ = UtcMs(2026, 12, 29, 10);
  // A week has passed, so each player signs in again; the same device names lead back to the same
  // accounts and their scores.
  for (const char* name : names) tokens[name] = Guest(std::string(name) + "_Prize");
  struct Case {
    const char* who;
    std::int64_t place, prize;
  };
  // Places count from zero and -1 means no place on the board. Duda has a place but no prize,
  // which tells the two apart.
  const Case cases[] = {{"Ana", 0, 2000}, {"Bia", 1, 1000}, {"Caio", 2, 500}, {"Duda", 3, 0}, {"Eva", -1, 0}};
  for (const Case& c : cases) {
    Reply first = claim(c.who);
    ASSERT_EQ(first.status, 200) << json::serialize(first.body);
    EXPECT_EQ(first["place"].as_int64(), c.place) << c.who;
    EXPECT_EQ(first["prize"].as_int64(), c.prize) << c.who;
    EXPECT_EQ(first["paid"].as_bool(), c.prize > 0) << c.who;
    // An account starts with 1000, so Ana's first place brings her to 3000. The second claim must
    // report that same balance.
    if (c.prize > 0) EXPECT_EQ(first["balance"].as_int64(), 1000 + c.prize) << c.who;
    Reply again = claim(c.who);
    EXPECT_FALSE(again["paid"].as_bool()) << c.who << " is paid once";
    if (c.prize > 0) EXPECT_EQ(again["balance"].as_int64(), 1000 + c.prize);
  }
  // The week after, last week's board is a new one: nobody played it.
  now_ = UtcMs(2027, 1, 5, 10);
  // The week before this date began on 28 December, and no score was posted in it, so Ana's
  // earlier win is not paid a second time.
  tokens["Ana"] = Guest("Ana_Prize");
  EXPECT_EQ(claim("Ana")["prize"].as_int64(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, BackendWeeklyRules, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

INSTANTIATE_TEST_SUITE_P(Engines, BackendLeaderboard, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

}  // namespace
}  // namespace cloud::testing
