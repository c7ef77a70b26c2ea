#pragma once
// SQLite engine: one connection in WAL mode, transactions taken one at a time
// (BEGIN IMMEDIATE under a mutex), prepared statements kept per SQL text.
// One writer at a time is what SQLite allows anyway; on one machine it is
// fast enough that a pool would only add lock waits. Transactions that arrive
// while one runs are committed together (group commit): each inside its own
// savepoint, so one that fails is rolled back alone, and the commit's WAL
// write is shared. WAL checkpoints (the
// copy back into the main file, with its fsync) run on a thread of their own
// over a second connection, so no request waits for the disk.

#include <condition_variable>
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

class SqliteDatabase : public Database {
 public:
  // ":memory:" gives a private in-memory database (tests).
  explicit SqliteDatabase(std::string path);
  ~SqliteDatabase() override;

  bool Open(std::string* error) override;
  void Close() override;
  SqlDialect Dialect() const override { return SqlDialect::Sqlite; }
  void Transact(const std::function<void(SqlSession&)>& work) override;
  void Read(const std::function<void(SqlSession&)>& work) override;

 private:
  class Session;
  struct Job;
  void RunBatch(const std::vector<Job*>& batch);

  sqlite3_stmt* Prepare(std::string_view sql);
  void RunCheckpoints();
  void StopCheckpoints();

  std::string path_;
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;

  std::mutex queueMutex_;
  std::condition_variable batchDone_;
  std::vector<Job*> queue_;
  bool leading_ = false;

  std::mutex checkpointMutex_;
  std::condition_variable checkpointWake_;
  bool stopCheckpoints_ = false;
  sqlite3* checkpointDb_ = nullptr;
  std::thread checkpointer_;
};

}  // namespace cloud
