/*
 * Chooses the storage engine by the URL's prefix; the caller must still call Open on the result
 * before using it.
 */
#include "platform/cloud/db/Database.h"

#include <filesystem>

#include "platform/cloud/db/PostgresDatabase.h"
#include "platform/cloud/db/SqliteDatabase.h"

namespace cloud {

std::unique_ptr<Database> Database::Create(const std::string& url, const std::string& dataDir,
                                           std::string* error, int poolSize) {
  if (url.empty()) {
    return std::make_unique<SqliteDatabase>((std::filesystem::path(dataDir) / "backend.sqlite3").string());
  }
  // rfind from position 0 matches only at the start; the prefix is 7 characters, so
  // "sqlite:/tmp/a.db" yields the path "/tmp/a.db".
  if (url.rfind("sqlite:", 0) == 0) return std::make_unique<SqliteDatabase>(url.substr(7));
  // The URL is passed whole, since libpq accepts both spellings itself.
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
    return std::make_unique<PostgresDatabase>(url, poolSize);
  }
  if (error) *error = "unsupported database URL scheme (use sqlite:PATH or postgresql://...)";
  return nullptr;
}

}  // namespace cloud
