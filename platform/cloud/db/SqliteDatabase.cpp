#include "platform/cloud/db/SqliteDatabase.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "platform/cloud/db/Schema.h"

namespace cloud {
namespace {

// Queries are written with PostgreSQL's $n; SQLite reads ?n the same way.
std::string ToSqlitePlaceholders(std::string_view sql) {
  std::string out(sql);
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\'') {  // skip string literals
      size_t close = out.find('\'', i + 1);
      if (close == std::string::npos) break;
      i = close;
    } else if (out[i] == '$' && i + 1 < out.size() && out[i + 1] >= '0' && out[i + 1] <= '9') {
      out[i] = '?';
    }
  }
  return out;
}

void ExecPlain(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "sqlite error";
    sqlite3_free(message);
    throw SqlError(text);
  }
}

}  // namespace

class SqliteDatabase::Session : public SqlSession {
 public:
  explicit Session(SqliteDatabase& owner) : owner_(owner) {}

  SqlResult Exec(std::string_view sql, const std::vector<SqlValue>& params) override {
    sqlite3_stmt* stmt = owner_.Prepare(sql);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (size_t i = 0; i < params.size(); ++i) {
      const int index = static_cast<int>(i + 1);
      int rc = SQLITE_OK;
      if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
        rc = sqlite3_bind_int64(stmt, index, *n);
      } else if (const auto* s = std::get_if<std::string>(&params[i])) {
        rc = sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
      } else {
        rc = sqlite3_bind_null(stmt, index);
      }
      if (rc != SQLITE_OK) throw SqlError(sqlite3_errmsg(owner_.db_));
    }
    SqlResult result;
    const int columns = sqlite3_column_count(stmt);
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        std::string message = sqlite3_errmsg(owner_.db_);
        sqlite3_reset(stmt);
        throw SqlError(message);
      }
      SqlRow row;
      row.cells.reserve(columns);
      for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
          case SQLITE_NULL: row.cells.emplace_back(std::monostate{}); break;
          case SQLITE_INTEGER: row.cells.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, c))); break;
          default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            row.cells.emplace_back(std::string(text ? text : "", sqlite3_column_bytes(stmt, c)));
          }
        }
      }
      result.rows.push_back(std::move(row));
    }
    result.affected = sqlite3_changes(owner_.db_);
    sqlite3_reset(stmt);
    return result;
  }

 private:
  SqliteDatabase& owner_;
};

SqliteDatabase::SqliteDatabase(std::string path, SqliteOptions options)
    : path_(std::move(path)), options_(options) {}

SqliteDatabase::~SqliteDatabase() { Close(); }

bool SqliteDatabase::Open(std::string* error) {
  {
    std::lock_guard lock(mutex_);
    if (path_ != ":memory:") {
      std::error_code ec;
      const auto parent = std::filesystem::path(path_).parent_path();
      if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    }
    if (sqlite3_open_v2(path_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      if (error) *error = "cannot open " + path_ + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
      sqlite3_close(db_);
      db_ = nullptr;
      return false;
    }
    try {
      // Another process on the same file waits up to 5 s instead of failing.
      sqlite3_busy_timeout(db_, 5000);
      ExecPlain(db_, "PRAGMA journal_mode=WAL");
      // In WAL mode NORMAL survives a crash of the server; only a power cut can
      // lose the last commits.
      ExecPlain(db_, "PRAGMA synchronous=NORMAL");
      ExecPlain(db_, "PRAGMA foreign_keys=ON");
      ExecPlain(db_, "PRAGMA cache_size=-65536");  // 64 MiB of pages kept
      ExecPlain(db_, "PRAGMA temp_store=MEMORY");
      if (path_ != ":memory:") {
        ExecPlain(db_, "PRAGMA wal_autocheckpoint=0");  // the checkpointer's job
        ExecPlain(db_, "PRAGMA journal_size_limit=67108864");
      }
    } catch (const SqlError& e) {
      if (error) *error = e.what();
      return false;
    }
  }
  try {
    Transact([](SqlSession& s) { Schema::Migrate(s, SqlDialect::Sqlite); });
  } catch (const SqlError& e) {
    if (error) *error = std::string("migration failed: ") + e.what();
    return false;
  }
  if (path_ != ":memory:") {
    if (sqlite3_open_v2(path_.c_str(), &checkpointDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
      if (error) *error = "cannot open " + path_ + " for checkpoints";
      sqlite3_close(checkpointDb_);
      checkpointDb_ = nullptr;
      return false;
    }
    sqlite3_busy_timeout(checkpointDb_, 5000);
    // sqlite3_wal_checkpoint_v2 does nothing on a connection that has not yet
    // read the file: until then it does not know it is in WAL mode.
    try {
      ExecPlain(checkpointDb_, "SELECT COUNT(*) FROM sqlite_master");
    } catch (const SqlError& e) {
      if (error) *error = std::string("cannot read ") + path_ + " for checkpoints: " + e.what();
      sqlite3_close(checkpointDb_);
      checkpointDb_ = nullptr;
      return false;
    }
    stopCheckpoints_ = false;
    checkpointer_ = std::thread([this] { RunCheckpoints(); });
  }
  return true;
}

void SqliteDatabase::RunCheckpoints() {
  std::unique_lock lock(checkpointMutex_);
  while (!stopCheckpoints_) {
    checkpointWake_.wait_for(lock, options_.checkpointEvery);
    if (stopCheckpoints_) break;
    lock.unlock();
    Checkpoint();
    lock.lock();
  }
}

int SqliteDatabase::Checkpoint() {
  std::lock_guard lock(checkpointDbMutex_);
  if (!checkpointDb_) return 0;
  // PASSIVE never blocks the writer; what it cannot copy now it copies later.
  int logFrames = 0;
  int copied = 0;
  if (sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied) !=
      SQLITE_OK) {
    return 0;
  }
  if (logFrames >= options_.restartWalFrames) {
    // Once more at once: this pass copies only what was committed during the
    // first, so that the writer has little left to copy itself.
    sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
    restartWal_ = true;
  }
  return copied;
}

void SqliteDatabase::StopCheckpoints() {
  {
    std::lock_guard lock(checkpointMutex_);
    stopCheckpoints_ = true;
  }
  checkpointWake_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
  std::lock_guard lock(checkpointDbMutex_);
  if (checkpointDb_) {
    sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_close(checkpointDb_);
    checkpointDb_ = nullptr;
  }
}

void SqliteDatabase::Close() {
  // The open batch first: the last checkpoint would wait for its write lock.
  std::vector<CommitDone> waiting;
  std::string error;
  {
    std::lock_guard lock(mutex_);
    if (db_ && batchOpen_) CommitBatchLocked(&waiting, &error);
  }
  for (CommitDone& done : waiting) done(error);
  StopCheckpoints();
  std::lock_guard lock(mutex_);
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  statements_.clear();
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

sqlite3_stmt* SqliteDatabase::Prepare(std::string_view sql) {
  auto it = statements_.find(std::string(sql));
  if (it != statements_.end()) return it->second;
  const std::string text = ToSqlitePlaceholders(sql);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, text.c_str(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                         &stmt, nullptr) != SQLITE_OK) {
    throw SqlError(std::string(sqlite3_errmsg(db_)) + " in: " + text);
  }
  statements_.emplace(std::string(sql), stmt);
  return stmt;
}

void SqliteDatabase::Read(const std::function<void(SqlSession&)>& work) {
  if (schedule_) {
    if (RunInBatch(work, false)) schedule_();
    return;
  }
  std::lock_guard lock(mutex_);
  if (!db_) throw SqlError("database is not open");
  Session session(*this);
  work(session);
}

void SqliteDatabase::DeferCommits(std::function<void()> schedule) {
  std::lock_guard lock(mutex_);
  schedule_ = std::move(schedule);
}

bool SqliteDatabase::RunInBatch(const std::function<void(SqlSession&)>& work, bool write) {
  bool opened = false;
  std::vector<CommitDone> lost;
  std::string lostError;
  std::exception_ptr error;
  {
    std::lock_guard lock(mutex_);
    if (!db_) throw SqlError("database is not open");
    Session session(*this);
    if (!batchOpen_) {
      session.Exec("BEGIN IMMEDIATE", {});
      batchOpen_ = true;
      batchWritten_ = false;
      ++batchId_;
      opened = true;
    }
    try {
      if (write) session.Exec("SAVEPOINT job", {});
      work(session);
      if (write) {
        session.Exec("RELEASE job", {});
        batchWritten_ = true;
      }
    } catch (...) {
      error = std::current_exception();
      if (write && !sqlite3_get_autocommit(db_)) {
        sqlite3_exec(db_, "ROLLBACK TO job", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "RELEASE job", nullptr, nullptr, nullptr);
      }
      if (sqlite3_get_autocommit(db_)) {
        // SQLite gave the whole transaction up (I/O error, full disk): the
        // work of the batch so far is lost with it.
        failedBatch_ = batchId_;
        failedError_ = std::string("transaction lost: ") + sqlite3_errmsg(db_);
        batchOpen_ = false;
        batchWritten_ = false;
        lost.swap(waiting_);
        lostError = failedError_;
      }
    }
  }
  for (CommitDone& done : lost) done(lostError);
  if (error) {
    // The loop still has to hear of a batch this call opened, to close it.
    if (opened && batchOpen_) schedule_();
    std::rethrow_exception(error);
  }
  return opened;
}

void SqliteDatabase::Flush() {
  std::vector<CommitDone> waiting;
  std::string error;
  {
    std::lock_guard lock(mutex_);
    if (!db_ || !batchOpen_) return;
    CommitBatchLocked(&waiting, &error);
  }
  for (CommitDone& done : waiting) done(error);
  // After the replies: they need not wait for the copy.
  std::lock_guard lock(mutex_);
  if (db_ && !batchOpen_) RestartWalLocked();
}

void SqliteDatabase::CommitBatchLocked(std::vector<CommitDone>* waiting, std::string* error) {
  try {
    Session(*this).Exec("COMMIT", {});
  } catch (const std::exception& e) {
    *error = e.what();
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    failedBatch_ = batchId_;
    failedError_ = *error;
  }
  batchOpen_ = false;
  batchWritten_ = false;
  waiting->swap(waiting_);
}

std::uint64_t SqliteDatabase::CommitMark() {
  std::lock_guard lock(mutex_);
  return batchOpen_ ? batchId_ : batchId_ + 1;
}

void SqliteDatabase::AfterCommit(std::uint64_t mark, CommitDone done) {
  std::string error;
  {
    std::lock_guard lock(mutex_);
    if (failedBatch_ != 0 && failedBatch_ >= mark) {
      error = failedError_;
    } else if (batchOpen_ && batchWritten_ && batchId_ >= mark) {
      waiting_.push_back(std::move(done));
      return;
    }
  }
  done(error);
}

// Under steady load the WAL never empties by itself: the checkpointer copies
// it back, but new commits follow, and SQLite only starts the file over when
// a write finds it wholly copied. So when it has grown too long the writer,
// between two transactions, copies the last frames itself; its next write
// then starts the file over (cut back to journal_size_limit).
void SqliteDatabase::RestartWalLocked() {
  if (!restartWal_.exchange(false)) return;
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

struct SqliteDatabase::Job {
  const std::function<void(SqlSession&)>* work = nullptr;
  std::exception_ptr error;
  bool done = false;
};

void SqliteDatabase::Transact(const std::function<void(SqlSession&)>& work) {
  if (schedule_) {
    if (RunInBatch(work, true)) schedule_();
    return;
  }
  Job job{&work};
  std::unique_lock lock(queueMutex_);
  queue_.push_back(&job);
  while (!job.done) {
    if (leading_) {
      batchDone_.wait(lock);
      continue;
    }
    // Lead: take everything queued so far and commit it as one.
    leading_ = true;
    std::vector<Job*> batch;
    batch.swap(queue_);
    lock.unlock();
    RunBatch(batch);
    lock.lock();
    for (Job* j : batch) j->done = true;
    leading_ = false;
    batchDone_.notify_all();
  }
  if (job.error) std::rethrow_exception(job.error);
}

void SqliteDatabase::RunBatch(const std::vector<Job*>& batch) {
  std::lock_guard lock(mutex_);
  auto failAll = [&](std::exception_ptr error) {
    for (Job* j : batch) {
      if (!j->error) j->error = error;
    }
  };
  if (!db_) return failAll(std::make_exception_ptr(SqlError("database is not open")));
  Session session(*this);
  try {
    session.Exec("BEGIN IMMEDIATE", {});
  } catch (...) {
    return failAll(std::current_exception());
  }
  for (Job* j : batch) {
    try {
      session.Exec("SAVEPOINT job", {});
      (*j->work)(session);
      session.Exec("RELEASE job", {});
    } catch (...) {
      j->error = std::current_exception();
      sqlite3_exec(db_, "ROLLBACK TO job", nullptr, nullptr, nullptr);
      sqlite3_exec(db_, "RELEASE job", nullptr, nullptr, nullptr);
    }
  }
  try {
    session.Exec("COMMIT", {});
    RestartWalLocked();
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    failAll(std::current_exception());
  }
}

}  // namespace cloud
