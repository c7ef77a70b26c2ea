#pragma once
// SQLite engine in WAL mode: one writer connection, on which transactions are
// taken one at a time (BEGIN IMMEDIATE under a mutex), and a pool of reader
// connections beside it, each read in a snapshot of its own, so reads never
// wait for the writer nor for each other. One writer at a time is what SQLite
// allows anyway. Prepared statements are kept per connection and SQL text.
// Transactions are committed together (group commit); one that fails is
// rolled back alone (the batch rebuilt without it), and the commit's WAL
// write is shared: those that arrive from other threads while one runs or,
// with DeferCommits, all those of one turn of the server's event loop. A
// thread that wrote into the open batch reads on the writer until it is
// committed, so a request sees its own writes. WAL checkpoints (the copy
// back into the main file, with its fsync) run on a thread of their own over
// a connection of their own, so no request waits for the disk.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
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
  // Reader connections; 0: one per hardware thread (at most 16). An
  // in-memory database has none: it reads on the writer.
  int readers = 0;
  // The writer's WAL frames gathered into one write per commit
  // (SqliteWalBuffer) rather than two writes per frame.
  bool bufferWal = true;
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
  CommitCounts Commits() const override { return {commits_.load(), committedWrites_.load()}; }
  void AfterCommit(std::uint64_t mark, CommitDone done) override;

  // One pass of the checkpointer, at once; returns the frames copied back.
  int Checkpoint();

  // The pragmas every connection is opened with, and the writer's own; the
  // raw baseline of bench/backend opens its file with the same.
  static const std::vector<const char*>& ConnectionPragmas();
  static const std::vector<const char*>& WriterPragmas();

 private:
  class Session;
  struct Connection;
  struct Job;
  struct LoggedWrite;
  void RunBatch(const std::vector<Job*>& batch);
  // Runs work in the open batch (opening it first), queued behind the work
  // of other threads.
  void RunInBatch(const std::function<void(SqlSession&)>& work, bool write);
  void LeadBatch(Job* own);
  // True when it opened the batch; what a lost batch left waiting goes to lost.
  bool RunJobLocked(Job& job, std::vector<CommitDone>* lost, std::string* lostError);
  void CommitBatchLocked(std::vector<CommitDone>* waiting, std::string* error);
  void RestartWalLocked();
  void RebuildBatchLocked();

  // True when this thread wrote into the batch still open: its reads must
  // see that work, which only the writer can show before the commit.
  bool ReadsOnWriter() const;
  Connection* AcquireReader();
  void ReleaseReader(Connection* reader);
  bool OpenReaders(std::string* error);
  void CloseReaders();
  void RunCheckpoints();
  void StopCheckpoints();

  std::string path_;
  SqliteOptions options_;
  std::mutex mutex_;
  std::unique_ptr<Connection> writer_;
  sqlite3* db_ = nullptr;  // the writer's handle

  std::mutex readersMutex_;
  std::condition_variable readerFree_;
  std::vector<std::unique_ptr<Connection>> readers_;
  std::vector<Connection*> idleReaders_;

  // The open batch of deferred commits: changed under mutex_ and
  // stateMutex_ both, read under either (stateMutex_ is taken second, and
  // only briefly). Batches are numbered from 1; the last one whose commit
  // failed is kept with its error.
  std::mutex stateMutex_;
  std::function<void()> schedule_;
  bool batchOpen_ = false;
  std::atomic<std::uint64_t> openBatch_{0};  // batchId_ while open, else 0
  bool batchWritten_ = false;
  std::uint64_t batchId_ = 0;
  std::uint64_t failedBatch_ = 0;
  std::string failedError_;
  std::vector<CommitDone> waiting_;
  std::size_t batchWrites_ = 0;  // under mutex_
  // What the open batch's jobs changed, in order (under mutex_).
  std::vector<LoggedWrite> batchLog_;
  std::atomic<std::uint64_t> commits_{0};
  std::atomic<std::uint64_t> committedWrites_{0};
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
