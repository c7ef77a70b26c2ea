/*
 * Checks the coin, pack and cup rewards through the service's request paths, once per database
 * engine listed at the end. A test signs in a guest, claims, passes time by adding milliseconds to
 * now_, and claims again, so its later steps rest on the balance, waits and daily counts left by
 * the earlier ones. Refusals are told apart by error code, and threads claim the same reward
 * together to show it is paid once. BackendRewards holds the shared settings and helpers; several
 * tests end by comparing the ledger with the balance, which catches coins moved without an entry.
 * BackendRewardsNoGrants repeats the setup with client grants turned off.
 */
#include "platform/cloud/server/RewardStore.h"

#include <boost/json.hpp>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "platform/cloud/api/RewardToken.h"
#include "tests/platform/cloud/BackendFixture.h"

namespace cloud::testing {
namespace {
namespace json = boost::json;

// One hour in milliseconds, the unit of now_, so 4 * kHour - 1 is one millisecond short of four
// hours.
constexpr std::int64_t kHour = 3600LL * 1000;
// Configure gives this to the server and VideoToken signs with it by default; the two must agree,
// or the good tokens in the tests would be refused as RewardTokenInvalid.
constexpr const char* kRewardSecret = "test-reward-secret";

// Adds low daily caps, a seeded random source and reward helpers to the common fixture. The
// expected numbers in the tests depend on these settings, so changing a cap here means working the
// sums out again.
class BackendRewards : public BackendFixture {
 protected:
  void Configure(BackendOptions& o) override {
    o.sessionSeconds = 30 * 24 * 3600;  // the tests move the clock days ahead
    o.rewards.rewardTokenSecret = kRewardSecret;
    // The match-win test lands on this cap exactly: 110 + 140 + 50 = 300 is paid, while 110 + 140
    // + 80 = 330 is refused.
    o.rewards.maxMatchCoinsPerDay = 300;
    o.rewards.maxVideosPerDay = 3;
    // The engine is held by a shared pointer so that copies of the function draw from one sequence
    // instead of each restarting it. The fixed seed gives the same sequence in each run, though
    // the tests check only the range of what is drawn.
    auto engine = std::make_shared<std::mt19937_64>(7);
    o.rewards.random = [engine] { return (*engine)(); };
  }

  std::int64_t Coins(const std::string& token) { return Get("/v1/currency", token)["balances"].at("GO").as_int64(); }

  // Makes a signed token locally, as no request hands one out in these tests. The id is what makes
  // a token single use, so a test that wants another payment needs a new id; expiresAt is on the
  // now_ scale.
  std::string VideoToken(const std::string& playerId, const std::string& id, std::int64_t expiresAt,
                         const std::string& secret = kRewardSecret) {
    return RewardToken::Issue({id, playerId, expiresAt}, secret);
  }

  // The ledger's newest entries must add up to the balance, each with a reason.
  void ExpectLedgerMatchesBalance(const std::string& token) {
    // The sum can equal the balance only if the reply reaches back to the player's first entry,
    // because the starting 1000 coins are themselves an entry. A test with a very long history
    // could not use this check if the reply were cut short.
    const Reply ledger = Get("/v1/currency/ledger", token);
    const json::array& entries = ledger["entries"].as_array();
    std::int64_t sum = 0;
    for (const json::value& e : entries) {
      sum += e.at("change").as_int64();
      EXPECT_FALSE(e.at("reason").as_string().empty());
    }
    EXPECT_EQ(sum, Coins(token));
    // Entries come newest first, and each of them carries the balance after its change, so the
    // first must show the current one.
    EXPECT_EQ(entries.at(0).at("balance").as_int64(), Coins(token));
  }
};

// Walks one player through the whole streak: six claims a day apart, one after 30 hours, then a
// lapse of 50 hours. The payments are 100, 150, 200, 250, 300, 300, 300 and, after the restart,
// 100.
TEST_P(BackendRewards, TheDailyRewardClimbsFiveDaysAndStartsAgainAfterALapse) {
  const std::string token = Guest("daily_Game");
  Reply first = Post("/v1/rewards/daily", json::object{}, token);
  ASSERT_EQ(first.status, 200) << json::serialize(first.body);
  EXPECT_TRUE(first["ready"].as_bool());  // a new player's first day is ready at once
  EXPECT_EQ(first["prize"].as_int64(), 100);

  // Five days in a row, then the fifth day's prize repeats.
  const std::int64_t prizes[] = {100, 150, 200, 250, 300, 300};
  // A guest starts with 1000 coins. The first claim must report 1100, which also shows that the
  // look above paid nothing.
  std::int64_t balance = 1000;
  for (std::int64_t prize : prizes) {
    Reply paid = Post("/v1/rewards/daily/claim", json::object{}, token);
    ASSERT_EQ(paid.status, 200) << json::serialize(paid.body);
    balance += prize;
    EXPECT_EQ(paid["amount"].as_int64(), prize);
    EXPECT_EQ(paid["balance"].as_int64(), balance);
    EXPECT_FALSE(paid["next"].at("ready").as_bool());
    // Inside the wait: refused, and refused again just before it ends.
    EXPECT_EQ(Post("/v1/rewards/daily/claim", json::object{}, token).ErrorCode(), "RewardNotReady");
    // Stops one second short of the full day, so the refusal must name "1 s" as the time left. The
    // second added below completes exactly 24 hours, and the next claim in the loop must then
    // succeed: the end of the wait counts as ready.
    now_ += 24 * kHour - 1000;
    Reply early = Post("/v1/rewards/daily/claim", json::object{}, token);
    EXPECT_EQ(early.ErrorCode(), "RewardNotReady");
    EXPECT_NE(early.ErrorMessage().find("1 s"), std::string::npos) << early.ErrorMessage();
    now_ += 1000;
  }
  // 30 hours later the next day is still there.
  now_ += 6 * kHour;
  EXPECT_EQ(Post("/v1/rewards/daily/claim", json::object{}, token)["amount"].as_int64(), 300);
  // 50 hours later the streak starts again, a day away.
  now_ += 50 * kHour;
  // The new wait runs from this look, not from the last claim: 50 hours have passed, yet a full 24
  // are left. Day 0 means the claim that follows it pays the first prize, 100.
  Reply lapsed = Post("/v1/rewards/daily", json::object{}, token);
  EXPECT_TRUE(lapsed["restarted"].as_bool());
  EXPECT_FALSE(lapsed["ready"].as_bool());
  EXPECT_EQ(lapsed["day"].as_int64(), 0);
  EXPECT_EQ(lapsed["secondsLeft"].as_int64(), 24 * 3600);
  EXPECT_EQ(Post("/v1/rewards/daily/claim", json::object{}, token).ErrorCode(), "RewardNotReady");
  now_ += 24 * kHour;
  EXPECT_EQ(Post("/v1/rewards/daily/claim", json::object{}, token)["amount"].as_int64(), 100);
  ExpectLedgerMatchesBalance(token);
  // The clocks are the server's: a client cannot move them.
  EXPECT_EQ(Post("/v1/user-data/update", {{"data", {{"_Dia_", "4"}}}}, token).ErrorCode(), "ReadOnlyKey");
}

// Unlike the daily reward, this one is not ready for a new player. The first request, look or
// claim, starts the four hours, and a paid claim starts them again.
TEST_P(BackendRewards, FreeCoinsComeEveryFourHoursTheFirstFourHoursAfterTheFirstLook) {
  const std::string token = Guest("free_Game");
  Reply look = Post("/v1/rewards/free-coins", json::object{}, token);
  ASSERT_EQ(look.status, 200) << json::serialize(look.body);
  EXPECT_FALSE(look["ready"].as_bool());
  EXPECT_EQ(look["secondsLeft"].as_int64(), 4 * 3600);
  EXPECT_EQ(Post("/v1/rewards/free-coins/claim", json::object{}, token).ErrorCode(), "RewardNotReady");
  // Tests both sides of the limit: at one millisecond before four hours the claim is refused, and
  // at four hours exactly it is paid.
  now_ += 4 * kHour - 1;
  EXPECT_EQ(Post("/v1/rewards/free-coins/claim", json::object{}, token).ErrorCode(), "RewardNotReady");
  now_ += 1;
  Reply paid = Post("/v1/rewards/free-coins/claim", json::object{}, token);
  ASSERT_EQ(paid.status, 200) << json::serialize(paid.body);
  EXPECT_EQ(paid["amount"].as_int64(), 150);
  EXPECT_EQ(paid["next"].at("secondsLeft").as_int64(), 4 * 3600);
  EXPECT_EQ(Post("/v1/rewards/free-coins/claim", json::object{}, token).ErrorCode(), "RewardNotReady");
  // A claim as the very first look starts the wait too.
  const std::string other = Guest("free2_Game");
  EXPECT_EQ(Post("/v1/rewards/free-coins/claim", json::object{}, other).ErrorCode(), "RewardNotReady");
  now_ += 4 * kHour;
  EXPECT_EQ(Post("/v1/rewards/free-coins/claim", json::object{}, other)["amount"].as_int64(), 150);
  EXPECT_EQ(Coins(token), 1150);
  EXPECT_EQ(Post("/v1/user-data/update", {{"data", {{"FreeCoinRecharge", "x"}}}}, token).ErrorCode(), "ReadOnlyKey");
}

// Both rewards must be ready before the race, or all the claims would be refused. The daily one is
// ready from the start; the free coins need the look and then four hours.
TEST_P(BackendRewards, TwoDevicesClaimingAtOnceArePaidOnce) {
  // Two sign-ins of one account: two sessions, as two devices have.
  std::string playerId;
  const std::string phone = Guest("two_devices_Game", &playerId);
  const std::string tablet = Guest("two_devices_Game");
  now_ += 4 * kHour;
  ASSERT_EQ(Post("/v1/rewards/free-coins", json::object{}, phone).status, 200);
  now_ += 4 * kHour;
  for (const char* path : {"/v1/rewards/daily/claim", "/v1/rewards/free-coins/claim"}) {
    std::atomic<int> paid{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
      // t is copied because the loop changes it while threads run; path and the counters are taken
      // by reference, which holds because the threads are joined before these go out of scope. Odd
      // t uses one session and even t the other, three claims each.
      threads.emplace_back([&, t] {
        Reply r = Post(path, json::object{}, t % 2 ? phone : tablet);
        if (r.status == 200) ++paid;
        else if (r.ErrorCode() == "RewardNotReady") ++refused;
      });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(paid.load(), 1) << path;
    EXPECT_EQ(refused.load(), 5) << path;
  }
  EXPECT_EQ(Coins(phone), 1000 + 100 + 150);
  ExpectLedgerMatchesBalance(tablet);
}

// A token pays only if it is signed with the server's secret, names the player who redeems it, has
// not expired and was not used before. Paid redemptions also count toward the cap of three a day.
TEST_P(BackendRewards, AVideoPaysOncePerTokenAndNeverForAForgedOrStaleOne) {
  std::string playerId, otherId;
  const std::string token = Guest("video_Game", &playerId);
  Guest("video2_Game", &otherId);
  // Stays valid for the whole first day of the test, since now_ does not move until the cap has
  // been checked. The token for the next day needs a later expiry of its own.
  const std::int64_t soon = now_ + 60 * 1000;
  auto redeem = [&](const std::string& reward) { return Post("/v1/rewards/video/redeem", {{"rewardToken", reward}}, token); };

  const std::string good = VideoToken(playerId, "ad-1", soon);
  Reply paid = redeem(good);
  ASSERT_EQ(paid.status, 200) << json::serialize(paid.body);
  EXPECT_EQ(paid["amount"].as_int64(), 25);
  struct Case {
    std::string reward;
    const char* code;
  };
  // The ad-3 case expires at now_ itself, so a token is already stale at its expiry time. None of
  // these refusals may use up the daily count: ad-1, ad-race and ad-5 are the three paid before
  // ad-6 meets the cap.
  const Case refused[] = {
      {good, "RewardTokenUsed"},
      {VideoToken(playerId, "ad-2", soon, "another-secret"), "RewardTokenInvalid"},
      {VideoToken(playerId, "ad-3", now_), "RewardTokenInvalid"},  // expired
      {VideoToken(otherId, "ad-4", soon), "RewardTokenInvalid"},   // another player's
      {good.substr(0, good.size() - 2) + "xx", "RewardTokenInvalid"},
      {"not a token", "RewardTokenInvalid"},
  };
  for (const Case& c : refused) EXPECT_EQ(redeem(c.reward).ErrorCode(), c.code) << c.reward;
  EXPECT_EQ(Coins(token), 1025);

  // Redeemed twice at once: paid once.
  const std::string raced = VideoToken(playerId, "ad-race", soon);
  std::atomic<int> wins{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      if (redeem(raced).status == 200) ++wins;
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wins.load(), 1);
  // Three a day here; the next day counts again.
  EXPECT_EQ(redeem(VideoToken(playerId, "ad-5", soon)).status, 200);
  EXPECT_EQ(redeem(VideoToken(playerId, "ad-6", soon)).ErrorCode(), "RewardLimitReached");
  now_ += 24 * kHour;
  EXPECT_EQ(redeem(VideoToken(playerId, "ad-7", now_ + 60 * 1000)).status, 200);
  EXPECT_EQ(Coins(token), 1000 + 4 * 25);
  ExpectLedgerMatchesBalance(token);
}

// Two packs at 500 spend the starting 1000, and three threads then try to open them. Two must
// succeed with two partners each, which gives four drawn ids, and the third must find no uses
// left.
TEST_P(BackendRewards, OpeningAPackConsumesItDrawsOnTheServerAndRecordsTheUnlocks) {
  const std::string token = Guest("packs_Game");
  EXPECT_EQ(Post("/v1/packs/open", {{"itemId", "tradiciona01"}}, token).ErrorCode(), "NoRemainingUses");
  EXPECT_EQ(Post("/v1/packs/open", {{"itemId", "nosuch"}}, token).ErrorCode(), "NotAPack");
  // Nothing was drawn: the owned list is the starting one.
  EXPECT_TRUE(Post("/v1/user-data/get", {{"keys", {"unlocked_avatars"}}}, token)["data"].as_object().empty());

  ASSERT_EQ(Post("/v1/inventory/purchase",
                 {{"itemId", "tradiciona01"}, {"currency", "GO"}, {"price", 500}, {"purchaseId", "b1"}}, token).status,
            200);
  ASSERT_EQ(Post("/v1/inventory/purchase",
                 {{"itemId", "tradiciona01"}, {"currency", "GO"}, {"price", 500}, {"purchaseId", "b2"}}, token).status,
            200);
  // Two openings at once on two threads: both packs opened, no unlock lost.
  std::vector<std::thread> threads;
  // Sized before the threads start, so each thread writes only its own element and the vector
  // never moves; the results are read after the joins.
  std::vector<Reply> opened(3);
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] { opened[t] = Post("/v1/packs/open", {{"itemId", "tradiciona01"}}, token); });
  }
  for (auto& th : threads) th.join();
  std::vector<int> drawn;
  int refused = 0;
  for (const Reply& r : opened) {
    if (r.status != 200) {
      EXPECT_EQ(r.ErrorCode(), "NoRemainingUses");
      ++refused;
      continue;
    }
    for (const json::value& id : r["partners"].as_array()) drawn.push_back(static_cast<int>(id.as_int64()));
  }
  EXPECT_EQ(refused, 1);
  ASSERT_EQ(drawn.size(), 4u);
  const std::string owned(
      Post("/v1/user-data/get", {{"keys", {"unlocked_avatars"}}}, token)["data"].at("unlocked_avatars").at("value").as_string());
  for (int id : drawn) {
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 51);
    // The list is ids each followed by "_". Adding one in front lets the first id match too, and
    // the marks on both sides stop a partial match: 4 is not found in "_1_2_3_14_".
    EXPECT_NE(("_" + owned).find("_" + std::to_string(id) + "_"), std::string::npos) << owned;
  }
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // starting ids are kept in front of the unlocked ones.
  EXPECT_EQ(owned.rfind("1_2_3_", 0), 0u);
  EXPECT_TRUE(Get("/v1/inventory", token)["items"].as_array().empty());
  EXPECT_EQ(Post("/v1/user-data/update", {{"data", {{"unlocked_avatars", "1_2_3_130_"}}}}, token).ErrorCode(),
            "ReadOnlyKey");
  ExpectLedgerMatchesBalance(token);
}

// A cup must be started, then last long enough, and can be finished once. Here one minute is too
// fast and five are enough; the early refusal leaves the cup open, so the same id is accepted
// later.
TEST_P(BackendRewards, TheCupPrizeIsGrantedOncePerCupTheServerSawStart) {
  const std::string token = Guest("cup_Game");
  // Not for sale, at its listed price of 0 or any other.
  EXPECT_EQ(Post("/v1/inventory/purchase", {{"itemId", "packworldcup"}, {"currency", "GO"}, {"price", 0}}, token)
                .ErrorCode(),
            "NotForSale");
  EXPECT_EQ(Post("/v1/cup/finish", {{"cupId", "nosuchcup"}, {"won", true}}, token).ErrorCode(), "CupNotFound");

  const std::string cup(Post("/v1/cup/start", json::object{}, token)["cupId"].as_string());
  now_ += 60 * 1000;
  EXPECT_EQ(Post("/v1/cup/finish", {{"cupId", cup}, {"won", true}}, token).ErrorCode(), "CupTooFast");
  now_ += 4 * 60 * 1000;
  Reply won = Post("/v1/cup/finish", {{"cupId", cup}, {"won", true}}, token);
  ASSERT_EQ(won.status, 200) << json::serialize(won.body);
  EXPECT_EQ(won["prize"].at("itemId").as_string(), "packworldcup");
  EXPECT_EQ(won["prize"].at("remainingUses").as_int64(), 1);
  EXPECT_EQ(Post("/v1/cup/finish", {{"cupId", cup}, {"won", true}}, token).ErrorCode(), "CupNotFound");
  // A lost cup pays nothing; a cup left unfinished is closed by the next start.
  const std::string lost(Post("/v1/cup/start", json::object{}, token)["cupId"].as_string());
  now_ += 10 * 60 * 1000;
  EXPECT_FALSE(Post("/v1/cup/finish", {{"cupId", lost}, {"won", false}}, token).body.as_object().contains("prize"));
  const std::string abandoned(Post("/v1/cup/start", json::object{}, token)["cupId"].as_string());
  Post("/v1/cup/start", json::object{}, token);
  // Ten minutes rule out CupTooFast, so the refusal can come only from the cup having been closed
  // by the second start.
  now_ += 10 * 60 * 1000;
  EXPECT_EQ(Post("/v1/cup/finish", {{"cupId", abandoned}, {"won", true}}, token).ErrorCode(), "CupNotFound");

  Reply open = Post("/v1/packs/open", {{"itemId", "packworldcup"}}, token);
  ASSERT_EQ(open.status, 200);
  // This pack draws from 102 to 130, apart from the 1 to 51 of tradiciona01, so the item opened
  // decides the range.
  for (const json::value& id : open["partners"].as_array()) {
    EXPECT_GE(id.as_int64(), 102);
    EXPECT_LE(id.as_int64(), 130);
  }
  EXPECT_EQ(Coins(token), 1000);
}

TEST_P(BackendRewards, AMatchWinPaysNoMoreThanSuchAWinCanNorFasterNorPastTheDailyCap) {
  const std::string token = Guest("wins_Game");
  // A win pays 50 plus the bonus, and the bonus may be at most 30 per unit of tableSize: (2, 60)
  // pays 110 and (2, 61) is refused.
  auto win = [&](std::int64_t tableSize, std::int64_t bonus) {
    return Post("/v1/rewards/match-win", {{"tableSize", tableSize}, {"bonus", bonus}}, token);
  };
  struct Case {
    std::int64_t tableSize, bonus;
    const char* code;
    std::int64_t paid;
  };
  // The order matters. The out-of-range claims come first and must not start the wait between
  // wins, or (2, 60) would be refused; once that one is paid, the next claim at the same moment is
  // too soon.
  const Case cases[] = {
      {2, 61, "AmountOutOfRange", 0},  // two seats hold at most 60 of bonus
      {4, 0, "AmountOutOfRange", 0},
      {1, -1, "AmountOutOfRange", 0},
      {2, 60, "", 110},
      {1, 0, "RewardLimitReached", 0},  // sooner than a match can be played
  };
  for (const Case& c : cases) {
    Reply r = win(c.tableSize, c.bonus);
    EXPECT_EQ(r.ErrorCode(), c.code) << c.tableSize << " " << c.bonus;
    // An empty code stands for success, and only then is there an amount to compare.
    if (c.paid) EXPECT_EQ(r["amount"].as_int64(), c.paid);
  }
  now_ += 60 * 1000;
  EXPECT_EQ(win(3, 90)["amount"].as_int64(), 140);
  now_ += 60 * 1000;
  EXPECT_EQ(win(1, 30).ErrorCode(), "RewardLimitReached");  // 110 + 140 + 80 passes the cap of 300
  // Accepted at the same moment as the refusal before it, so a claim turned down by the cap does
  // not start the wait between wins either.
  EXPECT_EQ(win(1, 0)["amount"].as_int64(), 50);
  now_ += 24 * kHour;
  EXPECT_EQ(win(1, 30)["amount"].as_int64(), 80);
  EXPECT_EQ(Coins(token), 1000 + 110 + 140 + 50 + 80);
}

// Keeps the caps, secret and random source of the parent by calling its Configure first, then
// turns client grants off. Spending through currency/subtract still works in this mode.
class BackendRewardsNoGrants : public BackendRewards {
  void Configure(BackendOptions& o) override {
    BackendRewards::Configure(o);
    o.allowClientGrants = false;
  }
};

TEST_P(BackendRewardsNoGrants, ADayOfPlayKeepsTheLedgerAndTheBalanceEqual) {
  std::string playerId;
  const std::string token = Guest("day_Game", &playerId);
  EXPECT_EQ(Post("/v1/currency/add", {{"currency", "GO"}, {"amount", 10}}, token).ErrorCode(), "ClientGrantsDisabled");
  ASSERT_EQ(Post("/v1/rewards/daily/claim", json::object{}, token).status, 200);
  // This look starts the four-hour wait; the one hour and three hours added below complete it just
  // in time for the claim.
  ASSERT_EQ(Post("/v1/rewards/free-coins", json::object{}, token).status, 200);
  ASSERT_EQ(Post("/v1/rewards/match-win", {{"tableSize", 2}, {"bonus", 10}}, token).status, 200);
  now_ += kHour;
  ASSERT_EQ(Post("/v1/rewards/video/redeem", {{"rewardToken", VideoToken(playerId, "day-ad", now_ + 60000)}}, token).status,
            200);
  now_ += 3 * kHour;
  ASSERT_EQ(Post("/v1/rewards/free-coins/claim", json::object{}, token).status, 200);
  ASSERT_EQ(Post("/v1/inventory/purchase", {{"itemId", "tradiciona01"}, {"currency", "GO"}, {"price", 500}}, token).status,
            200);
  ASSERT_EQ(Post("/v1/packs/open", {{"itemId", "tradiciona01"}}, token).status, 200);
  ASSERT_EQ(Post("/v1/currency/subtract", {{"currency", "GO"}, {"amount", 100}, {"reason", "stake"}}, token).status, 200);
  // Comes to 735. Opening the pack changes no coins, so it appears neither here nor among the
  // ledger reasons.
  EXPECT_EQ(Coins(token), 1000 + 100 + 60 + 25 + 150 - 500 - 100);
  ExpectLedgerMatchesBalance(token);
  const Reply ledger = Get("/v1/currency/ledger", token);
  const json::array& entries = ledger["entries"].as_array();
  std::vector<std::string> reasons;
  for (const json::value& e : entries) reasons.emplace_back(e.at("reason").as_string());
  // Newest first. The purchase was sent without a purchaseId, so the end of its reason is taken
  // from the entry itself: "purchase tradiciona01 " is 22 characters, and only that beginning is
  // really checked.
  EXPECT_EQ(reasons, (std::vector<std::string>{"stake", "purchase tradiciona01 " + reasons[1].substr(22), "free coins",
                                               "video", "match win 2x2", "daily day 1", "initial"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, BackendRewards,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres, Engine::SqliteServer), EngineName);
// The derived suite needs its own list of engines; the one above runs only the tests declared on
// BackendRewards.
INSTANTIATE_TEST_SUITE_P(Engines, BackendRewardsNoGrants, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

}  // namespace
}  // namespace cloud::testing
