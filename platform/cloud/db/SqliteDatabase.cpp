#include "platform/cloud/db/SqliteDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unordered_map>

#include "platform/cloud/db/Schema.h"
#include "platform/cloud/db/SqliteWalBuffer.h"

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

// The open batch this thread last ran work in, of which database. A request
// runs on one thread from CommitMark to AfterCommit, so this tells whether
// the request touched the batch (and must read on the writer, and wait for
// its commit before replying).
struct Touched {
  const void* db = nullptr;
  std::uint64_t batch = 0;
};
thread_local Touched tlsTouched;

int ReaderCount(int asked) {
  if (asked > 0) return asked;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, 16);
}

// Statements are looked up by their text on every call: without copying it.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

struct SqliteDatabase::Connection {
  sqlite3* db = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> statements;

  ~Connection() {
    for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
    if (db) sqlite3_close(db);
  }

  sqlite3_stmt* Prepare(std::string_view sql) {
    auto it = statements.find(sql);
    if (it != statements.end()) return it->second;
    const std::string text = ToSqlitePlaceholders(sql);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, text.c_str(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK) {
      throw SqlError(std::string(sqlite3_errmsg(db)) + " in: " + text);
    }
    statements.emplace(std::string(sql), stmt);
    return stmt;
  }
};

const std::vector<const char*>& SqliteDatabase::ConnectionPragmas() {
  static const std::vector<const char*> pragmas = {
      "PRAGMA foreign_keys=ON",
      "PRAGMA cache_size=-65536",  // 64 MiB of pages kept
      "PRAGMA temp_store=MEMORY",
  };
  return pragmas;
}

const std::vector<const char*>& SqliteDatabase::WriterPragmas() {
  static const std::vector<const char*> pragmas = {
      "PRAGMA journal_mode=WAL",
      // In WAL mode NORMAL survives a crash of the server; only a power cut
      // can lose the last commits.
      "PRAGMA synchronous=NORMAL",
      "PRAGMA wal_autocheckpoint=0",  // the checkpointer's job
      "PRAGMA journal_size_limit=67108864",
  };
  return pragmas;
}

// A statement that changed the open batch, kept to run again should the batch
// have to be rebuilt without the work that failed after it.
struct SqliteDatabase::LoggedWrite {
  sqlite3_stmt* stmt;  // owned by the writer's statement cache
  std::vector<SqlValue> params;
};

namespace {

bool BindAll(sqlite3_stmt* stmt, const std::vector<SqlValue>& params) {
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
    if (rc != SQLITE_OK) return false;
  }
  return true;
}

// An INSERT, UPDATE or DELETE that changed no row left the database as it
// was: there is nothing of it to run again.
bool IsRowWrite(std::string_view sql) {
  const size_t start = sql.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  auto startsWith = [&](std::string_view word) {
    if (sql.size() - start < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      if (std::toupper(static_cast<unsigned char>(sql[start + i])) != word[i]) return false;
    }
    return true;
  };
  return startsWith("INSERT") || startsWith("UPDATE") || startsWith("DELETE") || startsWith("REPLACE");
}

}  // namespace

class SqliteDatabase::Session : public SqlSession {
 public:
  // With a log, every statement that changes the database is kept in it.
  explicit Session(Connection& connection, std::vector<LoggedWrite>* log = nullptr)
      : connection_(connection), log_(log) {}

  SqlResult Exec(std::string_view sql, const std::vector<SqlValue>& params) override {
    sqlite3_stmt* stmt = connection_.Prepare(sql);
    if (!BindAll(stmt, params)) throw SqlError(sqlite3_errmsg(connection_.db));
    const bool logged = log_ && !sqlite3_stmt_readonly(stmt);
    const std::int64_t changesBefore = logged ? sqlite3_total_changes64(connection_.db) : 0;
    SqlResult result;
    const int columns = sqlite3_column_count(stmt);
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        std::string message = sqlite3_errmsg(connection_.db);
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
    result.affected = sqlite3_changes(connection_.db);
    sqlite3_reset(stmt);
    if (logged && (sqlite3_total_changes64(connection_.db) != changesBefore || !IsRowWrite(sql))) {
      log_->push_back({stmt, params});
    }
    return result;
  }

 private:
  Connection& connection_;
  std::vector<LoggedWrite>* log_;
};

SqliteDatabase::SqliteDatabase(std::string path, SqliteOptions options)
    : path_(std::move(path)), options_(options) {}

SqliteDatabase::~SqliteDatabase() { Close(); }

bool SqliteDatabase::Open(std::string* error) {
  const bool inMemory = path_ == ":memory:";
  {
    std::lock_guard lock(mutex_);
    if (!inMemory) {
      std::error_code ec;
      const auto parent = std::filesystem::path(path_).parent_path();
      if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    }
    writer_ = std::make_unique<Connection>();
    const char* vfs = !inMemory && options_.bufferWal ? SqliteWalBuffer::VfsName() : nullptr;
    if (sqlite3_open_v2(path_.c_str(), &writer_->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        vfs) != SQLITE_OK) {
      if (error) *error = "cannot open " + path_ + ": " + (writer_->db ? sqlite3_errmsg(writer_->db) : "out of memory");
      writer_.reset();
      return false;
    }
    db_ = writer_->db;
    try {
      // Another process on the same file waits up to 5 s instead of failing.
      sqlite3_busy_timeout(db_, 5000);
      for (const char* pragma : WriterPragmas()) {
        // An in-memory database has no WAL to tune.
        if (!inMemory || std::string_view(pragma).find("wal") == std::string_view::npos) ExecPlain(db_, pragma);
      }
      for (const char* pragma : ConnectionPragmas()) ExecPlain(db_, pragma);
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
  if (!inMemory) {
    if (!OpenReaders(error)) return false;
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

bool SqliteDatabase::OpenReaders(std::string* error) {
  std::vector<std::unique_ptr<Connection>> opened;
  for (int i = 0; i < ReaderCount(options_.readers); ++i) {
    auto reader = std::make_unique<Connection>();
    if (sqlite3_open_v2(path_.c_str(), &reader->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
      if (error) *error = "cannot open " + path_ + " for reading";
      return false;
    }
    sqlite3_busy_timeout(reader->db, 5000);
    try {
      for (const char* pragma : ConnectionPragmas()) ExecPlain(reader->db, pragma);
      // A reader never writes: a statement that would is refused, not run.
      ExecPlain(reader->db, "PRAGMA query_only=ON");
    } catch (const SqlError& e) {
      if (error) *error = std::string("cannot set up a reader of ") + path_ + ": " + e.what();
      return false;
    }
    opened.push_back(std::move(reader));
  }
  std::lock_guard lock(readersMutex_);
  readers_ = std::move(opened);
  idleReaders_.clear();
  for (auto& reader : readers_) idleReaders_.push_back(reader.get());
  return true;
}

void SqliteDatabase::CloseReaders() {
  std::unique_lock lock(readersMutex_);
  // Reads in flight finish first: their connections come back to the pool.
  readerFree_.wait(lock, [&] { return idleReaders_.size() == readers_.size(); });
  idleReaders_.clear();
  readers_.clear();
}

SqliteDatabase::Connection* SqliteDatabase::AcquireReader() {
  std::unique_lock lock(readersMutex_);
  if (readers_.empty()) return nullptr;
  readerFree_.wait(lock, [&] { return !idleReaders_.empty(); });
  Connection* reader = idleReaders_.back();
  idleReaders_.pop_back();
  return reader;
}

void SqliteDatabase::ReleaseReader(Connection* reader) {
  {
    std::lock_guard lock(readersMutex_);
    idleReaders_.push_back(reader);
  }
  readerFree_.notify_all();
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
  CloseReaders();
  StopCheckpoints();
  std::lock_guard lock(mutex_);
  writer_.reset();
  db_ = nullptr;
}

bool SqliteDatabase::ReadsOnWriter() const {
  const std::uint64_t open = openBatch_.load();
  return open != 0 && tlsTouched.db == this && tlsTouched.batch == open;
}

void SqliteDatabase::Read(const std::function<void(SqlSession&)>& work) {
  Connection* reader = ReadsOnWriter() ? nullptr : AcquireReader();
  if (!reader) {
    if (schedule_) {
      RunInBatch(work, false);
      return;
    }
    std::lock_guard lock(mutex_);
    if (!db_) throw SqlError("database is not open");
    Session session(*writer_);
    work(session);
    return;
  }
  // One snapshot for the whole read: what it sees was committed before it began.
  Session session(*reader);
  try {
    session.Exec("BEGIN", {});
    work(session);
    session.Exec("COMMIT", {});
  } catch (...) {
    if (!sqlite3_get_autocommit(reader->db)) sqlite3_exec(reader->db, "ROLLBACK", nullptr, nullptr, nullptr);
    ReleaseReader(reader);
    throw;
  }
  ReleaseReader(reader);
}

void SqliteDatabase::DeferCommits(std::function<void()> schedule) {
  std::lock_guard lock(mutex_);
  schedule_ = std::move(schedule);
}

struct SqliteDatabase::Job {
  const std::function<void(SqlSession&)>* work = nullptr;
  bool write = true;
  std::exception_ptr error;
  bool done = false;  // without deferred commits
  // With deferred commits: the batch the work ran in, and its state.
  std::uint64_t batch = 0;
  std::atomic<int> state{kQueued};
  static constexpr int kQueued = 0, kRun = 1, kLead = 2;
};

namespace {
// Rounds a leader runs before it hands the lead on and goes back to its
// own request.
constexpr int kLeadRounds = 8;
}  // namespace

// The work of several threads runs back to back on the writer: the first to
// come leads and runs, round after round, what the others queued meanwhile,
// so the writer is never left idle while each waiting thread wakes up to take
// the lock in turn (a wake-up costs more than a sign-up's statements).
void SqliteDatabase::RunInBatch(const std::function<void(SqlSession&)>& work, bool write) {
  Job job;
  job.work = &work;
  job.write = write;
  bool lead = false;
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(&job);
    if (!leading_) leading_ = lead = true;
  }
  if (!lead) {
    job.state.wait(Job::kQueued);
    lead = job.state.load() == Job::kLead;
  }
  if (lead) LeadBatch(&job);
  tlsTouched = {this, job.batch};
  if (job.error) std::rethrow_exception(job.error);
}

void SqliteDatabase::LeadBatch(Job* own) {
  bool opened = false;
  Job* next = nullptr;
  for (int round = 0;; ++round) {
    std::vector<Job*> batch;
    {
      std::lock_guard lock(queueMutex_);
      if (queue_.empty()) {
        leading_ = false;
        break;
      }
      if (round == kLeadRounds) {
        next = queue_.front();  // leading_ stays set: the lead passes on
        break;
      }
      batch.swap(queue_);
    }
    std::vector<CommitDone> lost;
    std::string lostError;
    {
      std::lock_guard lock(mutex_);
      for (Job* j : batch) opened |= RunJobLocked(*j, &lost, &lostError);
    }
    for (CommitDone& done : lost) done(lostError);
    for (Job* j : batch) {
      if (j == own) continue;
      // Its thread may return and free the job as soon as it sees this.
      j->state.store(Job::kRun);
      j->state.notify_one();
    }
  }
  // The loop has to hear of a batch opened here, to close it.
  if (opened) schedule_();
  if (next) {
    next->state.store(Job::kLead);
    next->state.notify_one();
  }
}

bool SqliteDatabase::RunJobLocked(Job& job, std::vector<CommitDone>* lost, std::string* lostError) {
  if (!db_) {
    job.error = std::make_exception_ptr(SqlError("database is not open"));
    return false;
  }
  bool opened = false;
  try {
    Session session(*writer_);
    if (!batchOpen_) {
      session.Exec("BEGIN IMMEDIATE", {});
      std::lock_guard state(stateMutex_);
      batchOpen_ = true;
      batchWritten_ = false;
      ++batchId_;
      openBatch_ = batchId_;
      opened = true;
    }
  } catch (...) {
    job.error = std::current_exception();
    return false;
  }
  job.batch = batchId_;
  // No savepoint per job: its sub-journal copies every page the job touches
  // (a third of a sign-up's cost). A job that fails after changing something
  // is undone by rebuilding the batch: rolled back, and the changes of the
  // jobs before it run again, in order, on the same committed state, which
  // gives the same rows. Jobs seldom fail after a write.
  std::vector<LoggedWrite> log;
  Session session(*writer_, &log);
  try {
    (*job.work)(session);
    std::move(log.begin(), log.end(), std::back_inserter(batchLog_));
    if (job.write) {
      ++batchWrites_;
      if (!batchWritten_) {
        std::lock_guard state(stateMutex_);
        batchWritten_ = true;
      }
    }
  } catch (...) {
    job.error = std::current_exception();
    if (!log.empty() && !sqlite3_get_autocommit(db_)) RebuildBatchLocked();
    if (sqlite3_get_autocommit(db_)) {
      // SQLite gave the whole transaction up (I/O error, full disk): the
      // work of the batch so far is lost with it.
      std::lock_guard state(stateMutex_);
      failedBatch_ = batchId_;
      failedError_ = std::string("transaction lost: ") + sqlite3_errmsg(db_);
      batchOpen_ = false;
      openBatch_ = 0;
      batchWritten_ = false;
      batchWrites_ = 0;
      batchLog_.clear();
      std::move(waiting_.begin(), waiting_.end(), std::back_inserter(*lost));
      waiting_.clear();
      *lostError = failedError_;
    }
  }
  return opened;
}

// Leaves the writer out of any transaction when it cannot rebuild the batch:
// the caller then treats the batch as lost.
void SqliteDatabase::RebuildBatchLocked() {
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
  for (const LoggedWrite& write : batchLog_) {
    int rc = BindAll(write.stmt, write.params) ? SQLITE_ROW : SQLITE_ERROR;
    while (rc == SQLITE_ROW) rc = sqlite3_step(write.stmt);
    sqlite3_reset(write.stmt);
    if (rc != SQLITE_DONE) {
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return;
    }
  }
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
    Session(*writer_).Exec("COMMIT", {});
    ++commits_;
    committedWrites_ += batchWrites_;
  } catch (const std::exception& e) {
    *error = e.what();
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  std::lock_guard state(stateMutex_);
  if (!error->empty()) {
    failedBatch_ = batchId_;
    failedError_ = *error;
  }
  batchOpen_ = false;
  openBatch_ = 0;
  batchWritten_ = false;
  batchWrites_ = 0;
  batchLog_.clear();
  waiting->swap(waiting_);
}

// Neither waits for the writer: a request marks and hands over its reply
// while another's work or a commit holds the writer.
std::uint64_t SqliteDatabase::CommitMark() {
  std::lock_guard lock(stateMutex_);
  return batchOpen_ ? batchId_ : batchId_ + 1;
}

void SqliteDatabase::AfterCommit(std::uint64_t mark, CommitDone done) {
  std::string error;
  {
    std::lock_guard lock(stateMutex_);
    // A request that never ran in a batch since its mark read committed data
    // on a reader: nothing to wait for, nothing it saw can be lost.
    const bool touched = tlsTouched.db == this && tlsTouched.batch >= mark;
    if (touched && failedBatch_ != 0 && failedBatch_ >= mark) {
      error = failedError_;
    } else if (touched && batchOpen_ && batchWritten_ && batchId_ >= mark) {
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

void SqliteDatabase::Transact(const std::function<void(SqlSession&)>& work) {
  if (schedule_) {
    RunInBatch(work, true);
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
  Session session(*writer_);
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
    ++commits_;
    committedWrites_ += batch.size();
    RestartWalLocked();
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    failAll(std::current_exception());
  }
}

}  // namespace cloud
