#include "platform/cloud/db/PostgresDatabase.h"

#include <pqxx/pqxx>

#include <unordered_map>

#include "platform/cloud/db/Schema.h"

namespace pqxx {

// Lets a vector of SqlValue go through make_dynamic_params; the monostate is NULL.
template <>
struct string_traits<cloud::SqlValue> {
  static constexpr const char* name() noexcept { return "cloud::SqlValue"; }
  static constexpr bool has_null() noexcept { return true; }
  static bool is_null(const cloud::SqlValue& v) { return std::holds_alternative<std::monostate>(v); }
  static cloud::SqlValue null() { return std::monostate{}; }
  static void from_string(const char* str, cloud::SqlValue& v) { v = std::string(str); }
  static std::string to_string(const cloud::SqlValue& v) {
    if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
  }
};

}  // namespace pqxx

namespace cloud {

// A pool slot; its connection is (re)made on first use after a failure.
struct PostgresDatabase::Connection {
  std::unique_ptr<pqxx::connection> conn;
  std::unordered_map<std::string, std::string> prepared;  // SQL text -> statement name

  void Ensure(const std::string& url) {
    if (conn && conn->is_open()) return;
    prepared.clear();
    conn = std::make_unique<pqxx::connection>(url);
  }
  void Drop() {
    conn.reset();
    prepared.clear();
  }
};

class PostgresDatabase::Session : public SqlSession {
 public:
  Session(Connection& connection, pqxx::transaction_base& work) : connection_(connection), work_(work) {}

  SqlResult Exec(std::string_view sql, const std::vector<SqlValue>& params) override {
    std::string key(sql);
    auto it = connection_.prepared.find(key);
    if (it == connection_.prepared.end()) {
      const std::string name = "s" + std::to_string(connection_.prepared.size());
      connection_.conn->prepare(name, key);
      it = connection_.prepared.emplace(key, name).first;
    }
    pqxx::result r = work_.exec_prepared(it->second, pqxx::prepare::make_dynamic_params(params));
    SqlResult result;
    result.affected = static_cast<std::int64_t>(r.affected_rows());
    result.rows.reserve(r.size());
    for (const auto& row : r) {
      SqlRow out;
      out.cells.reserve(row.size());
      for (const auto& field : row) {
        if (field.is_null()) {
          out.cells.emplace_back(std::monostate{});
        } else {
          out.cells.emplace_back(std::string(field.c_str(), field.size()));
        }
      }
      result.rows.push_back(std::move(out));
    }
    return result;
  }

 private:
  Connection& connection_;
  pqxx::transaction_base& work_;
};

PostgresDatabase::PostgresDatabase(std::string url, int poolSize)
    : url_(std::move(url)), poolSize_(poolSize < 1 ? 1 : poolSize) {}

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
    // libpq's messages name the host and user, never the password.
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

void PostgresDatabase::Transact(const std::function<void(SqlSession&)>& work) { Run<pqxx::work>(work); }

void PostgresDatabase::Read(const std::function<void(SqlSession&)>& work) { Run<pqxx::nontransaction>(work); }

template <class Txn>
void PostgresDatabase::Run(const std::function<void(SqlSession&)>& work) {
  constexpr int kAttempts = 4;
  for (int attempt = 1;; ++attempt) {
    std::unique_ptr<Connection> connection = Acquire();
    try {
      connection->Ensure(url_);
      {
        Txn txn(*connection->conn);
        Session session(*connection, txn);
        work(session);
        txn.commit();
      }
      Release(std::move(connection));
      return;
    } catch (const pqxx::broken_connection& e) {
      connection->Drop();
      Release(std::move(connection));
      if (attempt >= kAttempts) throw SqlError(e.what());
    } catch (const pqxx::sql_error& e) {
      Release(std::move(connection));
      const std::string state = e.sqlstate();
      const bool retry = state == "40001" || state == "40P01";
      if (!retry || attempt >= kAttempts) throw SqlError(e.what());
    } catch (...) {
      Release(std::move(connection));
      throw;
    }
  }
}

}  // namespace cloud
