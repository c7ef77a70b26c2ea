#pragma once
// PostgreSQL engine over libpq in pipeline mode: a pool of connections (one
// per core by default), each with its statements prepared on first use.
// Statements whose results the work does not read (ExecLater) travel with the
// next one, BEGIN with the first and COMMIT with the last, so a sign-up takes
// four round trips, not eight. Transactions run at READ COMMITTED; the
// service's writes are single conditional statements (a balance only falls
// when it covers the amount), which is enough there, and a serialisation
// failure, deadlock or broken connection is retried a few times.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/cloud/db/Database.h"

namespace cloud {

class PostgresDatabase : public Database {
 public:
  // poolSize 0: one connection per hardware thread.
  explicit PostgresDatabase(std::string url, int poolSize = 0);
  ~PostgresDatabase() override;

  bool Open(std::string* error) override;
  void Close() override;
  SqlDialect Dialect() const override { return SqlDialect::Postgres; }
  void Transact(const std::function<void(SqlSession&)>& work) override;
  void Read(const std::function<void(SqlSession&)>& work) override;

  int PoolSize() const { return poolSize_; }

 private:
  class Connection;
  class Session;

  void Run(const std::function<void(SqlSession&)>& work, bool transaction);
  std::unique_ptr<Connection> Acquire();
  void Release(std::unique_ptr<Connection> connection);

  std::string url_;
  int poolSize_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<Connection>> idle_;
  bool open_ = false;
};

}  // namespace cloud
