#pragma once
// SQLite engine: one connection in WAL mode, transactions taken one at a time
// (BEGIN IMMEDIATE under a mutex), prepared statements kept per SQL text.
// One writer at a time is what SQLite allows anyway; on one machine it is
// fast enough that a pool would only add lock waits. Transactions are
// committed together (group commit), each inside its own savepoint so one
// that fails is rolled back alone, and the commit's WAL write is shared:
// those that arrive from other threads while one runs or, with DeferCommits,
// all those of one turn of the server's event loop. WAL checkpoints (the
// copy back into the main file, with its fsync) run on a thread of their own
// over a second connection, so no request waits for the disk.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/cloud/db/Database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace cloud {

struct SqliteOptions {
  // How often the checkpointer copies the WAL back into the main file.
  std::chrono::milliseconds checkpointEvery{200};
  // Past this many frames (about 64 MiB of 4 KiB pages) the WAL starts over.
  int restartWalFrames = 16384;
};

class SqliteDatabase : public Database {
 public:
  // ":memory:" gives a private in-memory database (tests).
  explicit SqliteDatabase(std::string path, SqliteOptions options = {});
  ~SqliteDatabase() override;

  bool Open(std::string* error) override;
  void Close() override;
  SqlDialect Dialect() const override { return SqlDialect::Sqlite; }
  void Transact(const std::function<void(SqlSession&)>& work) override;
  void Read(const std::function<void(SqlSession&)>& work) override;

  // Call before the first request.
  void DeferCommits(std::function<void()> schedule) override;
  void Flush() override;
  std::uint64_t CommitMark() override;
  void AfterCommit(std::uint64_t mark, CommitDone done) override;

  // One pass of the checkpointer, at once; returns the frames copied back.
  int Checkpoint();

 private:
  class Session;
  struct Job;
  void RunBatch(const std::vector<Job*>& batch);
  // Runs work in the open batch (opening it first); true when it opened it.
  bool RunInBatch(const std::function<void(SqlSession&)>& work, bool write);
  void CommitBatchLocked(std::vector<CommitDone>* waiting, std::string* error);
  void RestartWalLocked();

  sqlite3_stmt* Prepare(std::string_view sql);
  void RunCheckpoints();
  void StopCheckpoints();

  std::string path_;
  SqliteOptions options_;
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;

  // The open batch of deferred commits, under mutex_. Batches are numbered
  // from 1; the last one whose commit failed is kept with its error.
  std::function<void()> schedule_;
  bool batchOpen_ = false;
  bool batchWritten_ = false;
  std::uint64_t batchId_ = 0;
  std::uint64_t failedBatch_ = 0;
  std::string failedError_;
  std::vector<CommitDone> waiting_;
  // Set by the checkpointer when the WAL has grown past its limit.
  std::atomic<bool> restartWal_{false};

  std::mutex queueMutex_;
  std::condition_variable batchDone_;
  std::vector<Job*> queue_;
  bool leading_ = false;

  std::mutex checkpointMutex_;
  std::mutex checkpointDbMutex_;  // the checkpoint connection
  std::condition_variable checkpointWake_;
  bool stopCheckpoints_ = false;
  sqlite3* checkpointDb_ = nullptr;
  std::thread checkpointer_;
};

}  // namespace cloud
