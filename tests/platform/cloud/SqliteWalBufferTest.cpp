#include "platform/cloud/db/SqliteWalBuffer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "platform/cloud/db/SqliteDatabase.h"

namespace cloud {
namespace {

// The writer's WAL goes through the buffer; what is committed must be in the
// files the moment the commit returns (a copy taken then, as a crash would
// leave them, opens with every row), and a transaction larger than the page
// cache (frames written early and written again) must come out whole.
class SqliteWalBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TRUCO_TEST_TMP");
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(tmp ? tmp : std::filesystem::temp_directory_path().string()) /
           (std::string("walbuffer-") + test->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "backend.sqlite3").string();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Rows and integrity as a plain connection on a copy of the files sees them.
  static std::string CountsOfCopy(const std::string& from, const std::string& to) {
    for (const char* suffix : {"", "-wal"}) {
      std::filesystem::remove(to + suffix);
      if (std::filesystem::exists(from + suffix)) std::filesystem::copy_file(from + suffix, to + suffix);
    }
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(to.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    std::string out;
    for (const char* sql : {"PRAGMA integrity_check", "SELECT COUNT(*) FROM accounts"}) {
      sqlite3_stmt* stmt = nullptr;
      EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
      if (sqlite3_step(stmt) == SQLITE_ROW) out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + " ";
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(SqliteWalBufferTest, ACommitIsInTheFilesWhenItReturnsWithOneWritePerCommit) {
  ASSERT_NE(SqliteWalBuffer::VfsName(), nullptr);
  SqliteDatabase db(path_, SqliteOptions{.checkpointEvery = std::chrono::hours(1), .readers = 1});
  std::string error;
  ASSERT_TRUE(db.Open(&error)) << error;
  const auto before = SqliteWalBuffer::Written();
  constexpr int kCommits = 20;
  const std::string pad(2000, 'x');
  for (int c = 0; c < kCommits; ++c) {
    db.Transact([&](SqlSession& s) {
      for (int i = 0; i < 100; ++i) {  // rows of a page and more: a commit of about 600 KiB
        s.Exec("INSERT INTO accounts (id, created_at, display_name) VALUES ($1, 1, $2)",
               {std::to_string(c) + "-" + std::to_string(i), pad});
      }
    });
    if (c == kCommits / 2) {
      EXPECT_EQ(CountsOfCopy(path_, (dir_ / "half.sqlite3").string()), "ok " + std::to_string((c + 1) * 100) + " ");
    }
  }
  const auto after = SqliteWalBuffer::Written();
  const auto asked = after.frameWrites - before.frameWrites;
  const auto made = after.fileWrites - before.fileWrites;
  EXPECT_GE(asked, 2u * 100 * kCommits) << "two writes per frame, a frame or more per row";
  // Commits of about 600 KiB: a write per 120 KiB of each.
  EXPECT_GE(made, 4u * kCommits);
  EXPECT_LE(made, 7u * kCommits);
  EXPECT_EQ(CountsOfCopy(path_, (dir_ / "copy.sqlite3").string()), "ok " + std::to_string(kCommits * 100) + " ");
  db.Close();
}

// One batch of deferred commits: the failed work's frames are written and
// rolled back, and the work before it run again over them.
TEST_F(SqliteWalBufferTest, ABatchLargerThanTheCacheWithFailedWorkInItComesOutWhole) {
  SqliteDatabase db(path_, SqliteOptions{.checkpointEvery = std::chrono::hours(1), .readers = 1});
  std::string error;
  ASSERT_TRUE(db.Open(&error)) << error;
  db.DeferCommits([] {});
  const std::string pad(300, 'x');
  auto fill = [&](SqlSession& s, const std::string& prefix, int rows) {
    s.Exec("PRAGMA cache_size=20");  // pages spill to the WAL mid-transaction
    for (int i = 0; i < rows; ++i) {
      s.Exec("INSERT INTO accounts (id, created_at, display_name) VALUES ($1, 1, $2)",
             {prefix + std::to_string(i * 7919 % rows), pad});
      if (i % 50 == 0) s.Exec("UPDATE accounts SET created_at = created_at + 1 WHERE id = $1", {prefix + "0"});
    }
  };
  db.Transact([&](SqlSession& s) { fill(s, "a", 3000); });
  EXPECT_THROW(db.Transact([&](SqlSession& s) {
                 fill(s, "b", 3000);
                 throw SqlError("refused");
               }),
               SqlError);
  db.Transact([&](SqlSession& s) { fill(s, "c", 500); });
  db.Flush();
  EXPECT_EQ(CountsOfCopy(path_, (dir_ / "copy.sqlite3").string()), "ok 3500 ");
  std::int64_t seen = 0;
  db.Read([&](SqlSession& s) { seen = s.Exec("SELECT COUNT(*) FROM accounts").rows.at(0).Int(0); });
  EXPECT_EQ(seen, 3500);
  db.Close();
  EXPECT_EQ(CountsOfCopy(path_, (dir_ / "closed.sqlite3").string()), "ok 3500 ");
}

}  // namespace
}  // namespace cloud
