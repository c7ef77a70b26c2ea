#pragma once
// The backend's tables as an ordered list of migrations. A database records
// the number applied so far in schema_version; Open applies the rest in one
// transaction. Never edit a shipped migration: append a new one.

#include <string>
#include <vector>

#include "platform/cloud/db/Database.h"

namespace cloud {

class Schema {
 public:
  // Each entry is one migration: statements separated by ";\n".
  static std::vector<std::string> Migrations(SqlDialect dialect);

  // Brings the schema up to date inside the caller's transaction. Returns the
  // version the database is at afterwards.
  static int Migrate(SqlSession& session, SqlDialect dialect);
};

}  // namespace cloud
