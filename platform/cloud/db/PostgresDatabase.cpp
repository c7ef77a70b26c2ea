#include "platform/cloud/db/PostgresDatabase.h"

#include <libpq-fe.h>

#include <algorithm>
#include <thread>
#include <unordered_map>

#include "platform/cloud/db/Schema.h"

namespace cloud {
namespace {

// A failure the whole work may be run again for: the server chose this
// transaction as a serialisation or deadlock victim, or the connection broke.
class RetryableError : public SqlError {
 public:
  using SqlError::SqlError;
};

int DefaultPoolSize() { return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 64); }

}  // namespace

// One pooled connection in pipeline mode. Statements are queued as they come
// and sent when a result is needed (Exec) or at the end (Finish): libpq keeps
// them in its output buffer until then.
class PostgresDatabase::Connection {
 public:
  ~Connection() { Drop(); }

  void Ensure(const std::string& url) {
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) return;
    Drop();
    conn_ = PQconnectdb(url.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
      // libpq's messages name the host and user, never the password.
      const std::string message = PQerrorMessage(conn_);
      Drop();
      throw RetryableError("cannot connect: " + message);
    }
    if (PQenterPipelineMode(conn_) != 1) {
      const std::string message = PQerrorMessage(conn_);
      Drop();
      throw SqlError("pipeline mode refused: " + message);
    }
  }

  void Drop() {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    prepared_.clear();
    pending_.clear();
  }

  // Queues sql (prepared on first use) with its parameters; affected, when
  // set, gets the rows it changed once its result is read.
  void Queue(std::string_view sql, const std::vector<SqlValue>& params, std::int64_t* affected = nullptr) {
    std::string key(sql);
    auto it = prepared_.find(key);
    if (it == prepared_.end()) {
      const std::string name = "s" + std::to_string(prepared_.size());
      if (PQsendPrepare(conn_, name.c_str(), key.c_str(), 0, nullptr) != 1) Fail("prepare");
      pending_.push_back(nullptr);
      it = prepared_.emplace(std::move(key), name).first;
    }
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (size_t i = 0; i < params.size(); ++i) {
      if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
        texts[i] = std::to_string(*n);
        values[i] = texts[i].c_str();
      } else if (const auto* s = std::get_if<std::string>(&params[i])) {
        values[i] = s->c_str();
      }
    }
    // The texts are copied into libpq's buffer here.
    if (PQsendQueryPrepared(conn_, it->second.c_str(), static_cast<int>(params.size()), values.data(), nullptr,
                            nullptr, 0) != 1) {
      Fail("send");
    }
    pending_.push_back(affected);
  }

  void QueuePlain(const char* sql) {
    if (PQsendQueryParams(conn_, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) Fail("send");
    pending_.push_back(nullptr);
  }

  // Sends everything queued and reads the results; returns the last one's.
  // The first failure is thrown once the pipeline has been read to its end.
  SqlResult Sync() {
    if (pending_.empty()) return {};
    if (PQpipelineSync(conn_) != 1) Fail("sync");
    SqlResult last;
    std::string error;
    std::string state;
    std::vector<std::int64_t*> slots;
    slots.swap(pending_);
    for (std::int64_t* slot : slots) {
      PGresult* result = PQgetResult(conn_);
      if (!result) Fail("read");
      const ExecStatusType status = PQresultStatus(result);
      if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
        if (error.empty()) {
          last = Convert(result);
          if (slot) *slot = last.affected;
        }
      } else if (status != PGRES_PIPELINE_ABORTED && error.empty()) {
        error = PQresultErrorMessage(result);
        const char* code = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        state = code ? code : "";
      }
      PQclear(result);
      PGresult* end = PQgetResult(conn_);  // each query's results end with a null
      if (end) {
        PQclear(end);
        Fail("read");
      }
    }
    PGresult* sync = PQgetResult(conn_);
    const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
    if (sync) PQclear(sync);
    if (!synced) Fail("sync");
    if (!error.empty()) {
      if (state == "40001" || state == "40P01") throw RetryableError(error);
      throw SqlError(error);
    }
    return last;
  }

  // Queued statements that fail are forgotten with the connection.
  bool Broken() const { return !conn_ || PQstatus(conn_) != CONNECTION_OK; }

 private:
  static SqlResult Convert(PGresult* r) {
    SqlResult out;
    const char* affected = PQcmdTuples(r);
    out.affected = affected && *affected ? std::stoll(affected) : 0;
    const int rows = PQntuples(r);
    const int columns = PQnfields(r);
    out.rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
      SqlRow row;
      row.cells.reserve(columns);
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(r, i, c)) row.cells.emplace_back(std::monostate{});
        else row.cells.emplace_back(std::string(PQgetvalue(r, i, c), PQgetlength(r, i, c)));
      }
      out.rows.push_back(std::move(row));
    }
    return out;
  }

  [[noreturn]] void Fail(const char* what) {
    const std::string message = std::string(what) + ": " + (conn_ ? PQerrorMessage(conn_) : "no connection");
    Drop();
    throw RetryableError(message);
  }

  PGconn* conn_ = nullptr;
  std::unordered_map<std::string, std::string> prepared_;  // SQL text -> statement name
  std::vector<std::int64_t*> pending_;  // per result still to read: where its count goes
};

class PostgresDatabase::Session : public SqlSession {
 public:
  explicit Session(Connection& connection) : connection_(connection) {}

  SqlResult Exec(std::string_view sql, const std::vector<SqlValue>& params) override {
    connection_.Queue(sql, params);
    return connection_.Sync();
  }
  void ExecLater(std::string_view sql, const std::vector<SqlValue>& params) override {
    connection_.Queue(sql, params);
  }
  void ExecLater(std::string_view sql, const std::vector<SqlValue>& params, std::int64_t* affected) override {
    connection_.Queue(sql, params, affected);
  }

 private:
  Connection& connection_;
};

PostgresDatabase::PostgresDatabase(std::string url, int poolSize)
    : url_(std::move(url)), poolSize_(poolSize > 0 ? poolSize : DefaultPoolSize()) {}

PostgresDatabase::~PostgresDatabase() { Close(); }

bool PostgresDatabase::Open(std::string* error) {
  try {
    std::vector<std::unique_ptr<Connection>> connections;
    for (int i = 0; i < poolSize_; ++i) {
      connections.push_back(std::make_unique<Connection>());
      connections.back()->Ensure(url_);
    }
    {
      std::lock_guard lock(mutex_);
      idle_ = std::move(connections);
      open_ = true;
    }
    Transact([](SqlSession& s) {
      // Servers starting together against one database migrate one at a time.
      s.Exec("SELECT pg_advisory_xact_lock(7270011)");
      Schema::Migrate(s, SqlDialect::Postgres);
    });
    return true;
  } catch (const std::exception& e) {
    if (error) *error = std::string("postgres: ") + e.what();
    Close();
    return false;
  }
}

void PostgresDatabase::Close() {
  std::lock_guard lock(mutex_);
  open_ = false;
  idle_.clear();
  available_.notify_all();
}

std::unique_ptr<PostgresDatabase::Connection> PostgresDatabase::Acquire() {
  std::unique_lock lock(mutex_);
  available_.wait(lock, [&] { return !open_ || !idle_.empty(); });
  if (!open_) throw SqlError("database is not open");
  auto connection = std::move(idle_.back());
  idle_.pop_back();
  return connection;
}

void PostgresDatabase::Release(std::unique_ptr<Connection> connection) {
  std::lock_guard lock(mutex_);
  if (!open_) return;
  idle_.push_back(std::move(connection));
  available_.notify_one();
}

void PostgresDatabase::Transact(const std::function<void(SqlSession&)>& work) { Run(work, true); }

// Each statement on its own: no transaction around them, a round trip less.
void PostgresDatabase::Read(const std::function<void(SqlSession&)>& work) { Run(work, false); }

void PostgresDatabase::Run(const std::function<void(SqlSession&)>& work, bool transaction) {
  constexpr int kAttempts = 4;
  for (int attempt = 1;; ++attempt) {
    std::unique_ptr<Connection> connection = Acquire();
    try {
      connection->Ensure(url_);
      Session session(*connection);
      if (transaction) connection->QueuePlain("BEGIN");  // sent with the first statement
      try {
        work(session);
        if (transaction) connection->QueuePlain("COMMIT");
        connection->Sync();  // what is still queued, and the commit
      } catch (...) {
        if (!connection->Broken()) {
          // Whatever is still queued goes with the rollback, its results dropped.
          connection->QueuePlain("ROLLBACK");
          try {
            connection->Sync();
          } catch (const SqlError&) {
            connection->Drop();
          }
        }
        throw;
      }
      Release(std::move(connection));
      return;
    } catch (const RetryableError& e) {
      Release(std::move(connection));
      if (attempt >= kAttempts) throw SqlError(e.what());
    } catch (...) {
      Release(std::move(connection));
      throw;
    }
  }
}

}  // namespace cloud
