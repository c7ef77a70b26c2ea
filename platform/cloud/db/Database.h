#pragma once
// The storage seam of the backend service: one interface, an embedded SQLite
// engine (the default, a file in the data directory) and PostgreSQL for
// deployments that outgrow one machine. Queries are written once, with $1..$n
// placeholders; each engine binds the parameters itself. Thread-safe: any
// server thread may call Transact.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cloud/db/SqlTypes.h"

namespace cloud {

// One connection inside one transaction.
class SqlSession {
 public:
  virtual ~SqlSession() = default;
  virtual SqlResult Exec(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
  // A statement whose result the work does not read: an engine may hold it
  // back and send it with the next one (a round trip less on PostgreSQL).
  // Its failure fails the next Exec or the transaction.
  virtual void ExecLater(std::string_view sql, const std::vector<SqlValue>& params = {}) { Exec(sql, params); }
  // The same, with the rows it changed written to *affected once it has run
  // (by the next Exec at the latest), for work that needs only that count.
  virtual void ExecLater(std::string_view sql, const std::vector<SqlValue>& params, std::int64_t* affected) {
    *affected = Exec(sql, params).affected;
  }
};

enum class SqlDialect { Sqlite, Postgres };

class Database {
 public:
  virtual ~Database() = default;

  // Connects and applies the schema migrations that are missing.
  virtual bool Open(std::string* error) = 0;
  virtual void Close() = 0;
  virtual SqlDialect Dialect() const = 0;

  // Runs work in one transaction: committed when it returns (with deferred
  // commits, at the next Flush), rolled back when it throws (the exception
  // goes on to the caller). Work may run more than once when the engine
  // reports a conflict, so it must only touch the session.
  virtual void Transact(const std::function<void(SqlSession&)>& work) = 0;
  // For reads only: each statement runs on its own, without a transaction
  // around them (a round trip less on PostgreSQL, no write lock on SQLite),
  // or inside the open batch of deferred commits.
  virtual void Read(const std::function<void(SqlSession&)>& work) = 0;

  // Group commit for a server on an event loop. Once schedule is set, Transact
  // and Read leave their work in one open transaction and call schedule when
  // they open it; schedule must make Flush run soon on the loop, after the
  // requests already waiting there, and Flush commits them all at once. A
  // reply that depends on the work waits for that commit through AfterCommit.
  // Engines that commit each transaction at once ignore this.
  using CommitDone = std::function<void(const std::string& error)>;  // empty: committed
  virtual void DeferCommits(std::function<void()> schedule) { (void)schedule; }
  virtual void Flush() {}
  // Marks the start of a request's work; AfterCommit(mark, done) calls done
  // once everything done since the mark is committed (at once when it is, or
  // when nothing was written), with the error when that commit failed.
  virtual std::uint64_t CommitMark() { return 0; }
  virtual void AfterCommit(std::uint64_t mark, CommitDone done) {
    (void)mark;
    done({});
  }

  // Commits made and the writes they carried (a write is one Transact), for
  // /metrics: their ratio is how well commits are shared.
  struct CommitCounts {
    std::uint64_t commits = 0;
    std::uint64_t writes = 0;
  };
  virtual CommitCounts Commits() const { return {}; }

  // "sqlite:PATH", "postgresql://..." / "postgres://..." or an empty URL for
  // SQLite in dataDir/backend.sqlite3. Null with *error set for other schemes.
  // poolSize: PostgreSQL's connections (0: one per hardware thread).
  static std::unique_ptr<Database> Create(const std::string& url, const std::string& dataDir,
                                          std::string* error, int poolSize = 0);
};

}  // namespace cloud
