#pragma once
// PostgreSQL engine over libpqxx: a fixed pool of connections, each with its
// statements prepared on first use. Transactions run at READ COMMITTED; the
// service's writes are single conditional statements (a balance only falls
// when it covers the amount), which is enough there, and a serialisation
// failure or deadlock is retried a few times.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/cloud/db/Database.h"

namespace cloud {

class PostgresDatabase : public Database {
 public:
  explicit PostgresDatabase(std::string url, int poolSize = 8);
  ~PostgresDatabase() override;

  bool Open(std::string* error) override;
  void Close() override;
  SqlDialect Dialect() const override { return SqlDialect::Postgres; }
  void Transact(const std::function<void(SqlSession&)>& work) override;
  void Read(const std::function<void(SqlSession&)>& work) override;

 private:
  struct Connection;
  class Session;

  template <class Txn>
  void Run(const std::function<void(SqlSession&)>& work);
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
