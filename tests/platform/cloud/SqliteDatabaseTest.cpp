/*
 * Exercises the SQLite engine on a real file: deferred commits shared by a batch, reads beside an
 * open batch, undoing failed work, closing, and checkpoints of the WAL. The usual path is to take
 * a CommitMark, do the work with Transact or Read, hand the reply and the mark to AfterCommit, and
 * then call Flush to commit. The mark has to be taken before the work, since it ties the reply to
 * the commits that the work may depend on. Committed state is checked through separate read-only
 * connections.
 */
#include "platform/cloud/db/SqliteDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <filesystem>
#include <mutex>
#include <thread>
#include <stdexcept>

namespace cloud {
namespace {

// The engine on a file, with the background checkpointer held back so that
// the tests drive checkpoints themselves; rows are counted through a
// connection of its own, as another process would see them.
class SqliteDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TRUCO_TEST_TMP");
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(tmp ? tmp : std::filesystem::temp_directory_path().string()) /
           (std::string("sqlite-") + test->name());
    // A run that was cut short may have left files here, and old rows would upset the counts.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "backend.sqlite3").string();
  }

  void TearDown() override {
    // The database has to close its files before the directory goes, and its commit callback uses
    // this fixture.
    db_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  SqliteDatabase& Open(bool deferred, SqliteOptions options = {}) {
    // Overrides whatever interval the caller passed.
    options.checkpointEvery = std::chrono::hours(1);
    db_ = std::make_unique<SqliteDatabase>(path_, options);
    std::string error;
    EXPECT_TRUE(db_->Open(&error)) << error;
    // The callback only counts, so a batch stays open until the test itself calls Flush or Close.
    if (deferred) db_->DeferCommits([this] { ++scheduled_; });
    return *db_;
  }

  static void AddAccount(SqlSession& s, const std::string& id) {
    s.Exec("INSERT INTO accounts (id, created_at) VALUES ($1, 1)", {id});
  }

  // Opens a new connection on each call, so the count reflects the last commit and leaves out rows
  // of an open batch.
  std::int64_t AccountsSeenOutside() {
    sqlite3* other = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path_.c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(other, "SELECT COUNT(*) FROM accounts", -1, &stmt, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const std::int64_t n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(other);
    return n;
  }

  // Keeps its connection local, which lets replies call it from other threads. A step that fails
  // counts as not found.
  bool SeenOutside(const std::string& id) {
    sqlite3* other = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path_.c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(other, "SELECT 1 FROM accounts WHERE id = ?1", -1, &stmt, nullptr), SQLITE_OK);
    sqlite3_bind_text(stmt, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    sqlite3_close(other);
    return found;
  }

  // Pass an empty suffix for the main file or "-wal" for the log; a file that is missing counts as
  // 0 bytes.
  std::uintmax_t FileSize(const std::string& suffix) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_ + suffix, ec);
    return ec ? 0 : size;
  }

  std::filesystem::path dir_;
  std::string path_;
  std::unique_ptr<SqliteDatabase> db_;
  int scheduled_ = 0;
};

TEST_F(SqliteDatabaseTest, DeferredWorkIsCommittedTogetherAndRepliesThatSawItWaitForTheCommit) {
  SqliteDatabase& db = Open(true);
  std::vector<std::string> answered;
  auto answer = [&](const std::string& who) {
    // Copies the name, because the reply runs later, but writes to the shared list, which must
    // outlive the batch.
    return [&answered, who](const std::string& error) { answered.push_back(who + (error.empty() ? "" : " failed")); };
  };

  std::uint64_t mark = db.CommitMark();
  db.Transact([](SqlSession& s) { AddAccount(s, "A"); });
  db.AfterCommit(mark, answer("a"));
  mark = db.CommitMark();
  db.Transact([](SqlSession& s) { AddAccount(s, "B"); });
  db.AfterCommit(mark, answer("b"));
  // A read in the same batch sees A and B, so its reply waits with theirs.
  mark = db.CommitMark();
  std::int64_t seen = 0;
  db.Read([&](SqlSession& s) { seen = s.Exec("SELECT COUNT(*) FROM accounts").rows[0].Int(0); });
  db.AfterCommit(mark, answer("read"));

  EXPECT_EQ(seen, 2);
  EXPECT_EQ(scheduled_, 1) << "one flush asked for per batch";
  EXPECT_TRUE(answered.empty()) << "no reply before the commit";
  EXPECT_EQ(AccountsSeenOutside(), 0);

  db.Flush();
  // Replies come in the order in which they were asked for.
  EXPECT_EQ(answered, (std::vector<std::string>{"a", "b", "read"}));
  EXPECT_EQ(AccountsSeenOutside(), 2);

  // A read that follows no write of its own goes to a reader: it opens no
  // batch and holds no reply back.
  mark = db.CommitMark();
  db.Read([](SqlSession& s) { s.Exec("SELECT COUNT(*) FROM accounts"); });
  db.AfterCommit(mark, answer("read only"));
  // No Flush came in between, so this reply ran inside AfterCommit itself.
  EXPECT_EQ(answered.back(), "read only");
  EXPECT_EQ(scheduled_, 1);
  db.Flush();
}

TEST_F(SqliteDatabaseTest, ReadsOfOtherThreadsSeeOnlyCommittedWorkAndNeitherWaitForTheWriterNorForTheCommit) {
  SqliteDatabase& db = Open(true, SqliteOptions{.readers = 2});
  db.Transact([](SqlSession& s) { AddAccount(s, "A"); });
  db.Flush();
  db.Transact([](SqlSession& s) { AddAccount(s, "B"); });  // open, not committed
  std::int64_t own = 0;
  // Runs on the thread that wrote B, so it sees the open batch: A and B make 2.
  db.Read([&](SqlSession& s) { own = s.Exec("SELECT COUNT(*) FROM accounts").rows[0].Int(0); });
  EXPECT_EQ(own, 2) << "the writing thread reads its own work";

  std::vector<std::int64_t> seen;
  std::vector<std::string> answers;
  std::vector<std::thread> readers;
  std::mutex mutex;
  // Four threads share two readers while the batch with B stays open. They are joined before
  // Flush, so a read that waited for that commit would hang here.
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      const std::uint64_t mark = db.CommitMark();
      std::int64_t n = 0;
      db.Read([&](SqlSession& s) { n = s.Exec("SELECT COUNT(*) FROM accounts").rows[0].Int(0); });
      db.AfterCommit(mark, [&, n](const std::string& error) {
        // Replies may run on several of these threads at once, and both vectors are shared.
        std::lock_guard lock(mutex);
        seen.push_back(n);
        answers.push_back(error);
      });
    });
  }
  for (auto& t : readers) t.join();
  // The parentheses matter: (4, 1) is four ones, while braces would make a list of 4 and 1.
  EXPECT_EQ(seen, (std::vector<std::int64_t>(4, 1))) << "only A is committed";
  EXPECT_EQ(answers.size(), 4u) << "answered before the batch's commit";
  db.Flush();
  // With the batch flushed, even the writing thread's read goes to a reader, which cannot write.
  EXPECT_THROW(db.Read([](SqlSession& s) { s.Exec("INSERT INTO accounts (id, created_at) VALUES ('X', 1)"); }),
               SqlError)
      << "a read that writes is refused on a reader";
  EXPECT_EQ(AccountsSeenOutside(), 2);
}

// Threads queue their work behind each other's on the writer (one runs
// what the others queued); each must still read its own write, and hear
// of its reply only once that write is committed.
TEST_F(SqliteDatabaseTest, ManyThreadsWritingAtOnceEachSeeTheirOwnWorkAndAreAnsweredAfterItsCommit) {
  boost::asio::thread_pool flusher(1);
  db_ = std::make_unique<SqliteDatabase>(path_, SqliteOptions{.checkpointEvery = std::chrono::hours(1), .readers = 2});
  std::string error;
  ASSERT_TRUE(db_->Open(&error)) << error;
  SqliteDatabase& db = *db_;
  // The flush runs on the pool's thread, so commits land while the writers are still adding work.
  db.DeferCommits([&] { boost::asio::post(flusher, [&] { db.Flush(); }); });
  // Baseline, so that commits made while opening do not count below.
  const Database::CommitCounts before = db.Commits();

  constexpr int kThreads = 8;
  constexpr int kEach = 40;
  std::atomic<int> answered{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string id = std::to_string(t) + "-" + std::to_string(i);
        const std::uint64_t mark = db.CommitMark();
        db.Transact([&](SqlSession& s) { AddAccount(s, id); });
        if (i % 2 == 0) {  // half of them also fail a write of their own
          // Adds a second account and then throws. Its row must vanish while the row of the first
          // Transact stays in the batch.
          EXPECT_THROW(db.Transact([&](SqlSession& s) {
                         AddAccount(s, id + "-x");
                         throw std::runtime_error("refused");
                       }),
                       std::runtime_error);
        }
        std::int64_t own = 0;
        db.Read([&](SqlSession& s) {
          own = s.Exec("SELECT COUNT(*) FROM accounts WHERE id = $1 OR id = $2", {id, id + "-x"}).rows[0].Int(0);
        });
        // 1 means the own row is there and the failed one is gone; 0 would be a lost write, 2 a
        // failed write that survived.
        if (own != 1) ++wrong;
        db.AfterCommit(mark, [&, id](const std::string& commitError) {
          // Checked inside the reply: by then the row must already be visible to another
          // connection.
          if (!commitError.empty() || !SeenOutside(id)) ++wrong;
          ++answered;
        });
      }
    });
  }
  // The order counts: writers first, then the pool with the flushes they posted, then one last
  // Flush for anything left. Only after that are the counters final and the captured locals
  // unused.
  for (auto& th : threads) th.join();
  flusher.join();
  db.Flush();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(answered.load(), kThreads * kEach);
  EXPECT_EQ(AccountsSeenOutside(), kThreads * kEach);
  // 8 threads times 40 writes make 320; fewer commits than that show that writes shared commits.
  EXPECT_LT(db.Commits().commits - before.commits, static_cast<std::uint64_t>(kThreads * kEach));
  EXPECT_EQ(db.Commits().writes - before.writes, static_cast<std::uint64_t>(kThreads * kEach)) << "failed ones not counted";
}

TEST_F(SqliteDatabaseTest, FailedWorkIsRolledBackAloneAndAFailedCommitFailsEveryReplyThatDependsOnIt) {
  SqliteDatabase& db = Open(true);
  // Checked at COMMIT only, so the batch's commit itself can be made to fail.
  db.Transact([](SqlSession& s) {
    s.Exec("CREATE TABLE claims (account_id TEXT REFERENCES accounts(id) DEFERRABLE INITIALLY DEFERRED)");
  });
  // Commits the table on its own, so that the failing batch below cannot take it away.
  db.Flush();

  db.Transact([](SqlSession& s) { AddAccount(s, "A"); });
  EXPECT_THROW(db.Transact([](SqlSession& s) {
                 AddAccount(s, "B");
                 throw std::runtime_error("refused");
               }),
               std::runtime_error);
  db.Transact([](SqlSession& s) { AddAccount(s, "C"); });
  db.Flush();
  // A and C remain, which makes 2.
  EXPECT_EQ(AccountsSeenOutside(), 2) << "B alone rolled back";

  std::vector<std::string> errors;
  // One mark serves both replies, as both pieces of work go into the same batch.
  const std::uint64_t before = db.CommitMark();
  db.Transact([](SqlSession& s) { AddAccount(s, "D"); });
  db.AfterCommit(before, [&](const std::string& error) { errors.push_back(error); });
  // Transact itself succeeds, because the missing account is noticed only at COMMIT. D is valid
  // but shares that commit, so its reply must carry the error as well.
  db.Transact([](SqlSession& s) { s.Exec("INSERT INTO claims (account_id) VALUES ('nobody')"); });
  db.AfterCommit(before, [&](const std::string& error) { errors.push_back(error); });
  db.Flush();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0], "");
  EXPECT_NE(errors[1], "");
  // A reply asked for only after the failed commit still hears of it.
  db.AfterCommit(before, [&](const std::string& error) { errors.push_back(error); });
  // at(2) throws if the reply has not run yet, so this also checks that it was answered at once.
  EXPECT_NE(errors.at(2), "");
  EXPECT_EQ(AccountsSeenOutside(), 2) << "D went with the failed commit";

  // A mark taken after the failure leaves the old error behind: E commits cleanly and brings the
  // count to 3.
  const std::uint64_t after = db.CommitMark();
  db.Transact([](SqlSession& s) { AddAccount(s, "E"); });
  db.AfterCommit(after, [&](const std::string& error) { errors.push_back(error); });
  db.Flush();
  EXPECT_EQ(errors.at(3), "");
  EXPECT_EQ(AccountsSeenOutside(), 3);
}

// A job that fails after writing is undone by rebuilding the batch from the
// changes of the jobs before it: they must come back exactly, row ids and
// values read back included, a table made in the batch too, and a failure
// that changed nothing leaves the batch as it is.
TEST_F(SqliteDatabaseTest, WorkThatFailsAfterWritingIsUndoneAloneAndTheWorkBeforeItKeepsItsRowsAndValues) {
  SqliteDatabase& db = Open(true);
  auto addLedger = [](SqlSession& s, std::int64_t delta) {
    s.Exec("INSERT INTO ledger (account_id, currency, delta, balance, reason, created_at) "
           "VALUES ('A', 'GO', $1, 0, 'test', 1)", {delta});
    // The highest id belongs to the row just inserted, as long as ids grow.
    return s.Exec("SELECT MAX(id) FROM ledger").rows[0].Int(0);
  };
  // The condition in the UPDATE guards against a negative balance: when the sum would drop below
  // 0, no row matches, nothing changes and the result is empty.
  auto add = [](SqlSession& s, std::int64_t delta) {
    return s.Exec("UPDATE balances SET amount = amount + $1 WHERE account_id = 'A' AND currency = 'GO' "
                  "AND amount + $1 >= 0 RETURNING amount", {delta});
  };
  const std::uint64_t mark = db.CommitMark();
  std::int64_t firstId = 0, secondId = 0, amount = 0;
  db.Transact([&](SqlSession& s) {
    AddAccount(s, "A");
    s.Exec("INSERT INTO balances (account_id, currency, amount) VALUES ('A', 'GO', 100)");
    firstId = addLedger(s, 100);
    // Brings the balance from 100 to 105, the value that the failed job below must leave behind.
    add(s, 5);
  });
  // Writes to three tables before throwing, so that ledger, balance and account all have to be
  // undone. The balance had reached 1105 by then.
  EXPECT_THROW(db.Transact([&](SqlSession& s) {
                 addLedger(s, 1000);
                 add(s, 1000);
                 AddAccount(s, "B");
                 throw std::runtime_error("refused after writing");
               }),
               std::runtime_error);
  db.Transact([&](SqlSession& s) {
    // 105 + 1 = 106; had the failed job left its change behind, this would read 1106.
    amount = add(s, 1).rows.at(0).Int(0);
    secondId = addLedger(s, 1);
  });
  EXPECT_THROW(db.Transact([&](SqlSession& s) {
                 // 106 - 1000000 is below 0, so the UPDATE matches no row and the job fails
                 // without having changed anything.
                 if (add(s, -1000000).Empty()) throw std::runtime_error("overdrawn");
               }),
               std::runtime_error);
  db.Transact([](SqlSession& s) { s.Exec("CREATE TABLE notes (n INTEGER)"); });
  // The table exists only in the open batch, so undoing this insert must bring the table back for
  // the next job.
  EXPECT_THROW(db.Transact([](SqlSession& s) {
                 s.Exec("INSERT INTO notes (n) VALUES (1)");
                 throw std::runtime_error("refused");
               }),
               std::runtime_error);
  db.Transact([](SqlSession& s) { s.Exec("INSERT INTO notes (n) VALUES (2)"); });
  // Success is reported as an empty string, so the start value has to differ from it to show that
  // the reply ran.
  std::string committed = "not yet";
  db.AfterCommit(mark, [&](const std::string& error) { committed = error; });
  db.Flush();

  EXPECT_EQ(committed, "");
  EXPECT_EQ(amount, 106);
  EXPECT_EQ(secondId, firstId + 1) << "the undone row's id is taken again";
  EXPECT_EQ(AccountsSeenOutside(), 1);
  std::int64_t balance = 0, ledgerRows = 0, ledgerSum = 0;
  std::string notes;
  db.Read([&](SqlSession& s) {
    balance = s.Exec("SELECT amount FROM balances WHERE account_id = 'A'").rows.at(0).Int(0);
    const SqlResult ledger = s.Exec("SELECT COUNT(*), SUM(delta) FROM ledger");
    ledgerRows = ledger.rows.at(0).Int(0);
    ledgerSum = ledger.rows.at(0).Int(1);
    // Joins the values into one string; if the undone row had survived, this would give "12".
    for (const SqlRow& row : s.Exec("SELECT n FROM notes ORDER BY n").rows) notes += std::to_string(row.Int(0));
  });
  EXPECT_EQ(balance, 106);
  EXPECT_EQ(ledgerRows, 2);
  // 100 from the first job and 1 from the third; the 1000 of the failed one is gone.
  EXPECT_EQ(ledgerSum, 101);
  EXPECT_EQ(notes, "2");
}

// No Flush is called and the commit callback only counts, so Close alone can bring about the
// commit and the reply.
TEST_F(SqliteDatabaseTest, ClosingCommitsTheOpenBatchAndAnswersItsReplies) {
  SqliteDatabase& db = Open(true);
  const std::uint64_t mark = db.CommitMark();
  db.Transact([](SqlSession& s) { AddAccount(s, "A"); });
  std::string answer = "none";
  db.AfterCommit(mark, [&](const std::string& error) { answer = error; });
  db.Close();
  EXPECT_EQ(answer, "");
  EXPECT_EQ(AccountsSeenOutside(), 1);
}

TEST_F(SqliteDatabaseTest, CheckpointsCopyTheWalBackAndTheWalStartsOverPastItsLimitUnderSteadyWrites) {
  SqliteOptions options;
  // Each Transact below commits by itself and writes at least one frame, so a single run of 100
  // already passes this limit.
  options.restartWalFrames = 50;
  SqliteDatabase& db = Open(false, options);
  auto addMany = [&](const std::string& prefix) {
    for (int i = 0; i < 100; ++i) {
      db.Transact([&](SqlSession& s) { AddAccount(s, prefix + std::to_string(i)); });
    }
  };
  addMany("a");
  // A reader in the middle keeps the checkpoint from copying all of it, as
  // commits that land while it runs do under load.
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // BEGIN alone takes no snapshot; the SELECT does. From then on this connection pins the WAL at
  // the 100 rows of "a", so later frames cannot be copied back and the log cannot start over.
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM accounts;", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto walBeforeB = FileSize("-wal");
  addMany("b");
  // Growth for 100 rows that are appended, the yardstick for the "c" run below.
  const auto growthOfB = FileSize("-wal") - walBeforeB;
  const auto mainBefore = FileSize("");
  EXPECT_GT(db.Checkpoint(), 0);
  EXPECT_GT(FileSize(""), mainBefore) << "pages copied into the main file";
  // The snapshot has to end before "c" is written, because SQLite does not reuse the start of the
  // WAL while a reader still depends on it.
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);

  const auto walBefore = FileSize("-wal");
  addMany("c");
  // One commit lands before the writer catches the checkpoint up; the rest
  // go to the start of the file again.
  EXPECT_LT(FileSize("-wal") - walBefore, growthOfB / 4) << "the WAL was appended to, not started over";
  // Three runs of 100 rows; starting the WAL over must not lose any of them.
  EXPECT_EQ(AccountsSeenOutside(), 300);
}

}  // namespace
}  // namespace cloud
