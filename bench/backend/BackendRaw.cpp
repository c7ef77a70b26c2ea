// backend-raw: the database's own rate for the service's two hottest writes,
// the baseline the service is measured against. It runs the very statements
// the service runs (platform/cloud/server/StoreStatements.h), on SQLite with
// the service's pragmas and a checkpointer thread like its own, batched
// --batch per transaction on one writer; for PostgreSQL it prints a pgbench
// script of the same statements (and sets up the accounts that script uses).
//   backend-raw --sqlite FILE --scenario signup --seconds 5
//   backend-raw --postgres URL --setup currency --accounts 16
//   backend-raw --pgbench-script signup > signup.sql

#include <CLI/CLI.hpp>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/cloud/db/Database.h"
#include "platform/cloud/db/SqliteDatabase.h"
#include "platform/cloud/db/SqliteWalBuffer.h"
#include "platform/cloud/server/BackendStore.h"
#include "platform/cloud/server/Crypto.h"
#include "platform/cloud/server/StoreStatements.h"

namespace st = cloud::statements;
using Clock = std::chrono::steady_clock;
using I = std::int64_t;

namespace {

constexpr I kInitialBalance = 1000;
constexpr const char* kCurrency = "GO";

void Check(int rc, sqlite3* db, const std::string& what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::cerr << what << ": " << sqlite3_errmsg(db) << "\n";
    std::exit(1);
  }
}

// One prepared statement; parameters are bound by their $n names.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    Check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr), db, sql);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement& Bind(int n, I value) {
    sqlite3_bind_int64(stmt_, Index(n), value);
    return *this;
  }
  Statement& Bind(int n, const std::string& value) {
    sqlite3_bind_text(stmt_, Index(n), value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // Steps to the end; the last row's first column, if any.
  I Run() {
    I first = -1;
    for (int rc; (rc = sqlite3_step(stmt_)) != SQLITE_DONE;) {
      Check(rc, db_, sqlite3_sql(stmt_));
      first = sqlite3_column_int64(stmt_, 0);
    }
    sqlite3_reset(stmt_);
    return first;
  }

 private:
  int Index(int n) { return sqlite3_bind_parameter_index(stmt_, ("$" + std::to_string(n)).c_str()); }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void Exec(sqlite3* db, const char* sql) { Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }

I NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

struct RawOptions {
  int batch = 16;
  int accounts = 16;
  // Device ids spread over this many interleaved streams, named as
  // backend-load's clients name theirs: each stream's ids land in a cluster
  // of their own in the identity index, so a batch touches a leaf page per
  // stream, as the service's does under that load.
  int clients = 1;
  // Each sign-up or change in a savepoint of its own (what rolling one back
  // alone would cost).
  bool savepoints = false;
  // The WAL written through the service's SqliteWalBuffer.
  bool walBuffer = false;
};

int RunSqlite(const std::string& path, const std::string& scenario, double seconds, const RawOptions& options) {
  const int batch = options.batch;
  const int accounts = options.accounts;
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-wal");
  std::filesystem::remove(path + "-shm");
  {
    // The schema as the service makes it.
    cloud::SqliteDatabase schema(path);
    std::string error;
    if (!schema.Open(&error)) {
      std::cerr << error << "\n";
      return 1;
    }
    schema.Close();
  }
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                       options.walBuffer ? cloud::SqliteWalBuffer::VfsName() : nullptr),
        db, path);
  sqlite3_busy_timeout(db, 5000);
  for (const char* pragma : cloud::SqliteDatabase::WriterPragmas()) Exec(db, pragma);
  for (const char* pragma : cloud::SqliteDatabase::ConnectionPragmas()) Exec(db, pragma);

  // Checkpoints on a thread and a connection of their own, as the service does.
  std::atomic<bool> stop{false};
  std::thread checkpointer([&] {
    sqlite3* cp = nullptr;
    sqlite3_open_v2(path.c_str(), &cp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(cp, 5000);
    sqlite3_exec(cp, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    while (!stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      sqlite3_wal_checkpoint_v2(cp, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    sqlite3_close(cp);
  });

  Statement find(db, st::kFindIdentity), account(db, st::kInsertAccount), identity(db, st::kInsertIdentity),
      balance(db, st::kInsertBalance), initial(db, st::kInsertInitialLedger), session(db, st::kInsertSession),
      claim(db, st::kClaimChange), add(db, st::kAddBalance), ledger(db, st::kInsertLedger);
  I serial = 0;
  const std::string run = cloud::Crypto::RandomHex(4);
  auto signUp = [&](const std::string& device) {
    const I now = NowMs();
    find.Bind(1, "android").Bind(2, device).Run();
    std::string id;
    do {  // a clash within one millisecond takes another draw, as in the service
      id = cloud::BackendStore::NewAccountId(now);
      account.Bind(1, id).Bind(2, now).Run();
    } while (sqlite3_changes(db) == 0);
    identity.Bind(1, "android").Bind(2, device).Bind(3, id).Bind(4, now).Run();
    balance.Bind(1, id).Bind(2, kCurrency).Bind(3, kInitialBalance).Run();
    initial.Bind(1, id).Bind(2, kCurrency).Bind(3, kInitialBalance).Bind(4, now).Run();
    session.Bind(1, cloud::Crypto::RandomHex(32)).Bind(2, id).Bind(3, now + 86400000).Run();
    return id;
  };
  std::vector<std::string> ids;
  if (scenario == "currency") {
    Exec(db, "BEGIN IMMEDIATE");
    for (int a = 0; a < accounts; ++a) ids.push_back(signUp("raw" + run + "_" + std::to_string(a)));
    Exec(db, "COMMIT");
  }

  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  I done = 0;
  while (Clock::now() < deadline) {
    Exec(db, "BEGIN IMMEDIATE");
    for (int k = 0; k < batch; ++k, ++serial) {
      if (options.savepoints) Exec(db, "SAVEPOINT job");
      if (scenario == "signup") {
        signUp("raw" + run + "_" + std::to_string(serial % options.clients) + "_" +
               std::to_string(serial / options.clients));
      } else {
        const I now = NowMs();
        const std::string& id = ids[static_cast<size_t>(serial) % ids.size()];
        claim.Bind(1, id).Bind(2, "c" + std::to_string(serial)).Bind(3, kCurrency).Bind(4, 1).Bind(5, now).Run();
        const I after = add.Bind(1, 1).Bind(2, id).Bind(3, kCurrency).Run();
        ledger.Bind(1, id).Bind(2, kCurrency).Bind(3, 1).Bind(4, after).Bind(5, "load").Bind(6, now).Run();
      }
      if (options.savepoints) Exec(db, "RELEASE job");
    }
    Exec(db, "COMMIT");
    done += batch;
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  stop = true;
  checkpointer.join();
  sqlite3_close(db);
  std::printf("engine=sqlite scenario=%s batch=%d clients=%d savepoints=%d wal_buffer=%d seconds=%.2f requests=%lld rps=%.0f\n",
              scenario.c_str(), batch, options.clients, options.savepoints ? 1 : 0, options.walBuffer ? 1 : 0, elapsed, static_cast<long long>(done), static_cast<double>(done) / elapsed);
  return 0;
}

// pgbench passes :name variables as the statement's parameters in prepared
// mode, so the statements keep their text with $n renamed. pgbench sets only
// numbers, so the text columns hold decimal numbers here (distinct per call).
std::string ForPgbench(const char* sql, const std::vector<std::string>& names) {
  std::string out = sql;
  for (size_t n = names.size(); n >= 1; --n) {
    out = std::regex_replace(out, std::regex("\\$" + std::to_string(n) + "\\b"), ":" + names[n - 1]);
  }
  return out + ";\n";
}

void PrintPgbench(const std::string& scenario, int accounts) {
  std::string script;
  if (scenario == "signup") {
    script += "\\set id random(1, 9000000000000000)\n\\set kind 1\n\\set amount 1000\n\\set now 1798027200000\n"
              "\\set expires 1798113600000\n\\set currency 7\n";
    script += "BEGIN;\n";
    script += ForPgbench(st::kFindIdentity, {"kind", "id"});
    script += ForPgbench(st::kInsertAccount, {"id", "now"});
    script += ForPgbench(st::kInsertIdentity, {"kind", "id", "id", "now"});
    script += ForPgbench(st::kInsertBalance, {"id", "currency", "amount"});
    script += ForPgbench(st::kInsertInitialLedger, {"id", "currency", "amount", "now"});
    script += ForPgbench(st::kInsertSession, {"id", "id", "expires"});
    script += "COMMIT;\n";
  } else {
    script += "\\set account random(1, " + std::to_string(accounts) + ")\n\\set change random(1, 9000000000000000)\n"
              "\\set one 1\n\\set now 1798027200000\n\\set currency 7\n\\set reason 0\n";
    script += "BEGIN;\n";
    script += ForPgbench(st::kClaimChange, {"account", "change", "currency", "one", "now"});
    script += ForPgbench(st::kAddBalance, {"one", "account", "currency"});
    // The new balance is what the service writes; pgbench has no way to
    // carry it over, so it writes the amount, an equal-sized row.
    script += ForPgbench(st::kInsertLedger, {"account", "currency", "one", "one", "reason", "now"});
    script += "COMMIT;\n";
  }
  std::cout << script;
}

// The accounts the currency script adds to: ids "1".."N" with currency "7".
int SetupPostgres(const std::string& url, int accounts) {
  std::string error;
  std::unique_ptr<cloud::Database> db = cloud::Database::Create(url, ".", &error);
  if (!db || !db->Open(&error)) {
    std::cerr << error << "\n";
    return 1;
  }
  db->Transact([&](cloud::SqlSession& s) {
    for (int a = 1; a <= accounts; ++a) {
      const std::string id = std::to_string(a);
      s.Exec(st::kInsertAccount, {id, I{0}});
      s.Exec("INSERT INTO balances (account_id, currency, amount) VALUES ($1, '7', 0) ON CONFLICT DO NOTHING", {id});
    }
  });
  db->Close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"backend-raw: the database's own rate for the backend's sign-ups and currency changes"};
  std::string sqlitePath, postgresUrl, scenario = "signup", pgbenchScenario;
  bool setup = false;
  double seconds = 5;
  RawOptions options;
  int& batch = options.batch;
  int& accounts = options.accounts;
  app.add_option("--sqlite", sqlitePath, "run on a fresh SQLite file at this path");
  app.add_option("--postgres", postgresUrl, "PostgreSQL URL for --setup");
  app.add_option("--scenario", scenario, "signup|currency")->check(CLI::IsMember({"signup", "currency"}));
  app.add_option("--seconds", seconds, "duration of the measured run")->check(CLI::PositiveNumber);
  app.add_option("--batch", batch, "statements' groups per transaction")->check(CLI::Range(1, 100000));
  app.add_option("--accounts", accounts, "accounts the currency scenario adds to")->check(CLI::Range(1, 100000));
  app.add_option("--clients", options.clients, "device ids spread as this many backend-load clients name theirs")
      ->check(CLI::Range(1, 100000));
  app.add_flag("--savepoints", options.savepoints, "each sign-up or change in a savepoint of its own");
  app.add_flag("--wal-buffer", options.walBuffer, "the WAL written as the service writes it, one write per commit");
  app.add_option("--pgbench-script", pgbenchScenario, "print the pgbench script of signup|currency")
      ->check(CLI::IsMember({"signup", "currency"}));
  app.add_flag("--setup", setup, "create the accounts of the currency script on --postgres");
  CLI11_PARSE(app, argc, argv);
  if (!pgbenchScenario.empty()) {
    PrintPgbench(pgbenchScenario, accounts);
    return 0;
  }
  if (!postgresUrl.empty() && setup) return SetupPostgres(postgresUrl, accounts);
  if (sqlitePath.empty()) {
    std::cerr << "give --sqlite FILE, --postgres URL --setup, or --pgbench-script SCENARIO\n";
    return 2;
  }
  return RunSqlite(sqlitePath, scenario, seconds, options);
}
