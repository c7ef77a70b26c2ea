#pragma once
// Values and rows exchanged with the storage engines. Parameters are always
// bound, never spliced into the SQL text. PostgreSQL hands every cell back as
// text, SQLite as its own type; the accessors read both alike.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace cloud {

using SqlValue = std::variant<std::monostate, std::int64_t, std::string>;

inline SqlValue SqlNull() { return std::monostate{}; }

struct SqlRow {
  std::vector<SqlValue> cells;

  bool IsNull(size_t i) const { return std::holds_alternative<std::monostate>(cells.at(i)); }
  std::int64_t Int(size_t i) const;
  std::string Text(size_t i) const;
};

struct SqlResult {
  std::vector<SqlRow> rows;
  std::int64_t affected = 0;  // rows changed by INSERT/UPDATE/DELETE

  bool Empty() const { return rows.empty(); }
};

// Thrown by the engines; the service turns it into an internal error reply.
class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace cloud
