/*
 * Drives the currency, catalog, purchase and consume routes with JSON requests and checks the
 * status, error code, balance and stock that come back. A route test signs in a guest first and
 * passes its session token along, so the money and items belong to that account alone. A new guest
 * holds 1000 GO and each step builds on the balance the last one left, so moving or adding a step
 * shifts the numbers after it. Two tests race threads over shared ids, and one goes below the
 * routes to the Database transactions.
 */
#include "platform/cloud/server/BackendService.h"

#include <boost/json.hpp>

#include <mutex>
#include <set>
#include <thread>

#include "platform/cloud/api/ApiError.h"
#include "platform/cloud/db/Database.h"
#include "tests/platform/cloud/BackendFixture.h"

namespace cloud::testing {
namespace {
namespace json = boost::json;

using BackendEconomy = BackendFixture;

// An empty purchaseId is left out of the body rather than sent as an empty string. Two equal
// requests without an id are two purchases, which the consume test relies on to get two uses.
json::object Buy(const std::string& item, std::int64_t price, const std::string& purchaseId = "") {
  json::object o{{"catalog", "Catalog"}, {"itemId", item}, {"currency", "GO"}, {"price", price}};
  if (!purchaseId.empty()) o["purchaseId"] = purchaseId;
  return o;
}


TEST_P(BackendEconomy, CurrencyChangesAreCappedAndKeptInTheLedger) {
  const std::string token = Guest("coins_Game");
  struct Case {
    const char* path;
    std::int64_t amount;
    int status;
    const char* code;
    // The balance expected after the request, whether it was accepted or refused.
    std::int64_t balance;
  };
  // The rows run in order on one account: 1000 + 50 = 1050, then - 200 = 850. Taking 851 is one
  // more than is held and is refused. Adding 5000 passes and 5001 does not, so the cap is
  // inclusive; taking 5850 passes, so that cap does not bind a subtraction, which may go down to
  // exactly 0.
  const Case cases[] = {
      {"/v1/currency/add", 50, 200, "", 1050},
      {"/v1/currency/subtract", 200, 200, "", 850},
      {"/v1/currency/subtract", 851, 400, "InsufficientFunds", 850},
      {"/v1/currency/add", 0, 400, "AmountOutOfRange", 850},
      {"/v1/currency/add", -5, 400, "AmountOutOfRange", 850},
      {"/v1/currency/add", 5001, 400, "AmountOutOfRange", 850},
      {"/v1/currency/add", 5000, 200, "", 5850},
      {"/v1/currency/subtract", 5850, 200, "", 0},
  };
  for (const Case& c : cases) {
    Reply r = Post(c.path, {{"currency", "GO"}, {"amount", c.amount}, {"reason", "match win"}}, token);
    EXPECT_EQ(r.status, c.status) << c.path << " " << c.amount;
    EXPECT_EQ(r.ErrorCode(), c.code);
    // Read back with a request of its own, so a refusal that still moved money would show.
    EXPECT_EQ(Get("/v1/currency", token)["balances"].at("GO").as_int64(), c.balance);
  }
  Reply ledger = Get("/v1/currency/ledger", token);
  const json::array& entries = ledger["entries"].as_array();
  ASSERT_EQ(entries.size(), 5u);  // initial + four accepted changes, newest first
  // Newest first, the entries are -5850, +5000, -200, +50 and the initial grant. Index 3 is
  // therefore the first accepted change, and refused ones leave no entry.
  EXPECT_EQ(entries[0].at("change").as_int64(), -5850);
  EXPECT_EQ(entries[0].at("balance").as_int64(), 0);
  EXPECT_EQ(entries[3].at("reason").as_string(), "match win");
  EXPECT_EQ(entries[4].at("reason").as_string(), "initial");
  EXPECT_EQ(Post("/v1/currency/add", {{"currency", "XX"}, {"amount", 1}}, token).ErrorCode(), "CurrencyNotFound");
}

TEST_P(BackendEconomy, ACurrencyChangeRepeatedWithItsIdIsAppliedOnce) {
  const std::string token = Guest("retry_Game");
  auto change = [&](const char* path, std::int64_t amount, const char* id) {
    return Post(path, {{"currency", "GO"}, {"amount", amount}, {"changeId", id}}, token);
  };
  Reply first = change("/v1/currency/add", 50, "win-1");
  ASSERT_EQ(first.status, 200) << json::serialize(first.body);
  EXPECT_EQ(first["balance"].as_int64(), 1050);
  EXPECT_FALSE(first["repeated"].as_bool());
  // The same id with the same change answers 200 with 1050, not 1100, so a client that lost the
  // first answer can send it again.
  Reply again = change("/v1/currency/add", 50, "win-1");
  ASSERT_EQ(again.status, 200);
  EXPECT_TRUE(again["repeated"].as_bool());
  EXPECT_EQ(again["balance"].as_int64(), 1050);
  // An id is bound to its whole change: the same amount in the other direction, or another amount
  // in the same direction, is refused instead of being taken for a retry.
  EXPECT_EQ(change("/v1/currency/subtract", 50, "win-1").ErrorCode(), "ChangeIdReused");
  EXPECT_EQ(change("/v1/currency/add", 60, "win-1").ErrorCode(), "ChangeIdReused");
  EXPECT_EQ(change("/v1/currency/add", 60, "bad id!").ErrorCode(), "InvalidRequest");
  // A refused change leaves its id free, so the retry after a top-up applies.
  EXPECT_EQ(change("/v1/currency/subtract", 2000, "bet-1").ErrorCode(), "InsufficientFunds");
  ASSERT_EQ(change("/v1/currency/add", 1000, "topup").status, 200);
  // 1050 + 1000 from the top-up = 2050, less the bet of 2000 = 50.
  EXPECT_EQ(change("/v1/currency/subtract", 2000, "bet-1")["balance"].as_int64(), 50);
  // Another account's same id is its own.
  EXPECT_EQ(Post("/v1/currency/add", {{"currency", "GO"}, {"amount", 50}, {"changeId", "win-1"}},
                 Guest("other_Game"))["balance"].as_int64(), 1050);

  // Retries racing each other on several threads: still applied once.
  std::vector<std::thread> threads;
  std::atomic<int> applied{0};
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      Reply r = change("/v1/currency/add", 7, "race-1");
      // Only a first application counts; the answers marked as repeated are the expected outcome
      // for the other five threads.
      if (r.status == 200 && !r["repeated"].as_bool()) ++applied;
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(applied.load(), 1);
  // 50 + 7 once; a second application would give 64.
  EXPECT_EQ(Get("/v1/currency", token)["balances"].at("GO").as_int64(), 57);
  EXPECT_EQ(Get("/v1/currency/ledger", token)["entries"].as_array().size(), 5u);  // initial, win, topup, bet, race
}

// The fixture calls Configure before it builds the service, so the option holds from the first
// request.
class BackendNoGrants : public BackendFixture {
  void Configure(BackendOptions& o) override { o.allowClientGrants = false; }
};

TEST_P(BackendNoGrants, ClientGrantsCanBeSwitchedOff) {
  const std::string token = Guest("nogrant_Game");
  EXPECT_EQ(Post("/v1/currency/add", {{"currency", "GO"}, {"amount", 10}}, token).ErrorCode(), "ClientGrantsDisabled");
  // Only grants are switched off: spending still works with the same token.
  EXPECT_EQ(Post("/v1/currency/subtract", {{"currency", "GO"}, {"amount", 10}}, token).status, 200);
}

TEST_P(BackendEconomy, PurchaseChecksPriceAndBalanceAndStacksUses) {
  const std::string token = Guest("shop_Game");
  Reply catalog = Get("/v1/catalog?version=Catalog");
  ASSERT_EQ(catalog.status, 200);
  ASSERT_EQ(catalog["items"].as_array().size(), 5u);
  EXPECT_EQ(catalog["items"].at(0).at("prices").at(0).at("currency").as_string(), "GO");

  struct Case {
    json::object request;
    int status;
    const char* code;
  };
  const Case refused[] = {
      {Buy("tradiciona01", 1), 400, "WrongPrice"},
      {Buy("legendary01", 5000), 400, "InsufficientFunds"},
      {Buy("nosuchitem", 10), 404, "ItemNotFound"},
      {{{"catalog", "Other"}, {"itemId", "tradiciona01"}, {"currency", "GO"}, {"price", 500}}, 404, "CatalogNotFound"},
  };
  for (const Case& c : refused) {
    Reply r = Post("/v1/inventory/purchase", c.request, token);
    EXPECT_EQ(r.status, c.status) << json::serialize(c.request);
    EXPECT_EQ(r.ErrorCode(), c.code);
  }
  // None of the four refusals may have charged the account or left an item behind.
  Reply inv = Get("/v1/inventory", token);
  EXPECT_TRUE(inv["items"].as_array().empty());
  EXPECT_EQ(inv["balances"].at("GO").as_int64(), 1000);

  Reply first = Post("/v1/inventory/purchase", Buy("tradiciona01", 500, "buy-1"), token);
  ASSERT_EQ(first.status, 200) << json::serialize(first.body);
  EXPECT_EQ(first["balance"].as_int64(), 500);
  EXPECT_EQ(first["items"].at(0).at("remainingUses").as_int64(), 1);
  Reply repeated = Post("/v1/inventory/purchase", Buy("tradiciona01", 500, "buy-1"), token);
  ASSERT_EQ(repeated.status, 200);
  EXPECT_TRUE(repeated["repeated"].as_bool());
  EXPECT_EQ(repeated["balance"].as_int64(), 500);
  // The reused id is reported although the 500 GO left could not pay 1000 either, so the id is
  // checked ahead of the funds.
  EXPECT_EQ(Post("/v1/inventory/purchase", Buy("especial01", 1000, "buy-1"), token).ErrorCode(), "PurchaseIdReused");
  // A new id is a new payment, 500 down to 0. The pack joins the instance already owned, whose
  // uses go from 1 to 2, instead of making a second one.
  Reply second = Post("/v1/inventory/purchase", Buy("tradiciona01", 500, "buy-2"), token);
  ASSERT_EQ(second.status, 200);
  EXPECT_EQ(second["items"].at(0).at("instanceId"), first["items"].at(0).at("instanceId"));
  EXPECT_EQ(second["items"].at(0).at("remainingUses").as_int64(), 2);
  EXPECT_EQ(second["balance"].as_int64(), 0);
  // The cup's prize is listed without a price: the server grants it, nobody buys it.
  EXPECT_EQ(Post("/v1/inventory/purchase", Buy("packworldcup", 0), token).ErrorCode(), "NotForSale");
  EXPECT_EQ(Get("/v1/inventory", token)["items"].as_array().size(), 1u);
}

TEST_P(BackendEconomy, ConsumeLowersUsesAndRefusesBelowZero) {
  const std::string token = Guest("open_Game");
  Reply bought = Post("/v1/inventory/purchase", Buy("tradiciona01", 500), token);
  ASSERT_EQ(Post("/v1/inventory/purchase", Buy("tradiciona01", 500), token).status, 200);
  const std::string instance(bought["items"].at(0).at("instanceId").as_string());

  // Asking for 3 of 2 uses is refused whole: the next call, which leaves out the count and so
  // takes one, still finds both and leaves 1.
  EXPECT_EQ(Post("/v1/inventory/consume", {{"instanceId", instance}, {"count", 3}}, token).ErrorCode(), "NoRemainingUses");
  Reply one = Post("/v1/inventory/consume", {{"instanceId", instance}}, token);
  ASSERT_EQ(one.status, 200);
  EXPECT_EQ(one["remainingUses"].as_int64(), 1);
  EXPECT_EQ(one["itemId"].as_string(), "tradiciona01");
  // Another account cannot use this instance.
  const std::string other = Guest("thief_Game");
  EXPECT_EQ(Post("/v1/inventory/consume", {{"instanceId", instance}}, other).ErrorCode(), "ItemInstanceNotFound");
  Reply last = Post("/v1/inventory/consume", {{"instanceId", instance}}, token);
  EXPECT_EQ(last["remainingUses"].as_int64(), 0);
  // Used up: the instance is gone.
  EXPECT_TRUE(Get("/v1/inventory", token)["items"].as_array().empty());
  EXPECT_EQ(Post("/v1/inventory/consume", {{"instanceId", instance}}, token).ErrorCode(), "ItemInstanceNotFound");
}

TEST_P(BackendEconomy, ConcurrentPurchasesNeverOverdrawNorLoseAPayment) {
  const std::string token = Guest("rush_Game");
  // 5000 is the most one add accepts, and with the initial 1000 it pays for 6000 / 500 = 12 packs,
  // fewer than the 20 ids, so some ids must go unpaid.
  ASSERT_EQ(Post("/v1/currency/add", {{"currency", "GO"}, {"amount", 5000}}, token).status, 200);  // 6000: 12 packs
  constexpr int kThreads = 8;
  constexpr int kIds = 20;
  std::atomic<int> granted{0};
  std::atomic<int> refused{0};
  std::atomic<int> other{0};
  std::mutex mutex;
  std::set<std::string> paidIds;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Thread 1 starts at p3 and thread 7 at p1 (21 % 20), so the same id meets itself at
      // different moments, both as a race and as a late retry.
      for (int i = 0; i < kIds; ++i) {
        // Every thread tries the same purchase ids, in a different order.
        const std::string id = "p" + std::to_string((i + t * 3) % kIds);
        Reply r = Post("/v1/inventory/purchase", Buy("tradiciona01", 500, id), token);
        // A repeated success falls through all three branches and is counted nowhere. Whatever
        // else is not a plain lack of funds lands in other, which must stay 0.
        if (r.status == 200 && !r["repeated"].as_bool()) {
          ++granted;
          // The set is shared by all the threads and std::set does not lock by itself.
          std::lock_guard lock(mutex);
          paidIds.insert(id);
        } else if (r.ErrorCode() == "InsufficientFunds") {
          ++refused;
        } else if (r.status != 200) {
          ++other;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(other.load(), 0);
  EXPECT_EQ(granted.load(), 12);
  // Compared with granted, this shows an id paid twice: 12 grants over 11 distinct ids would fail
  // here.
  EXPECT_EQ(paidIds.size(), 12u);
  Reply inv = Get("/v1/inventory", token);
  EXPECT_EQ(inv["balances"].at("GO").as_int64(), 0);
  ASSERT_EQ(inv["items"].as_array().size(), 1u);
  EXPECT_EQ(inv["items"].at(0).at("remainingUses").as_int64(), 12);
}

TEST_P(BackendEconomy, AStatementHeldBackThatFailsTakesItsWholeTransactionWithIt) {
  std::string error;
  std::unique_ptr<Database> db = Database::Create(databaseUrl_, tempDir_, &error, 2);
  ASSERT_TRUE(db && db->Open(&error)) << error;
  auto count = [&] {
    // Starts at -1 so that a read which never ran its body cannot pass for a count of zero.
    std::int64_t n = -1;
    db->Read([&](SqlSession& s) { n = s.Exec("SELECT COUNT(*) FROM accounts WHERE id LIKE 'held%'").rows.at(0).Int(0); });
    return n;
  };
  const char* insert = "INSERT INTO accounts (id, created_at) VALUES ($1, 1)";
  // The first insert succeeds on its own, so only a rollback of the whole transaction can remove
  // it once the held one fails.
  EXPECT_THROW(db->Transact([&](SqlSession& s) {
                 s.Exec(insert, {std::string("held1")});
                 s.ExecLater(insert, {std::string("held1")});  // a duplicate, refused at the commit
               }),
               SqlError);
  // Here the body itself throws: the held statement must be dropped, and the ApiError must reach
  // the caller unchanged.
  EXPECT_THROW(db->Transact([&](SqlSession& s) {
                 s.ExecLater(insert, {std::string("held2")});
                 throw ApiError(ErrorCode::InsufficientFunds, "refused after a statement held back");
               }),
               ApiError);
  EXPECT_EQ(count(), 0);
  // The connections carry on.
  for (int i = 0; i < 4; ++i) {
    db->Transact([&](SqlSession& s) {
      // The rounds insert held10 and held11, then 12 and 13, up to held16 and held17: eight
      // distinct ids, so no round collides with another.
      s.ExecLater(insert, {"held" + std::to_string(10 + 2 * i)});
      s.ExecLater(insert, {"held" + std::to_string(11 + 2 * i)});
    });
  }
  EXPECT_EQ(count(), 8);
  db->Close();
}

INSTANTIATE_TEST_SUITE_P(Engines, BackendEconomy,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres, Engine::SqliteServer), EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, BackendNoGrants, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

}  // namespace
}  // namespace cloud::testing
