#include "platform/cloud/db/Schema.h"

namespace cloud {
namespace {

// The dialect differences: %ID% is an auto-numbered primary key (rows of
// those tables are never deleted, so SQLite's rowid keeps growing without
// AUTOINCREMENT's extra table write), and
// %NOROWID% keeps SQLite from adding a hidden rowid b-tree next to a table
// whose primary key already orders it (one b-tree less to write per insert).
constexpr const char* kMigration1 = R"SQL(
CREATE TABLE accounts (
  id TEXT PRIMARY KEY,
  display_name TEXT NOT NULL DEFAULT '',
  avatar_url TEXT NOT NULL DEFAULT '',
  language TEXT NOT NULL DEFAULT '',
  created_at BIGINT NOT NULL)%NOROWID%;
CREATE TABLE identities (
  kind TEXT NOT NULL,
  external_id TEXT NOT NULL,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  linked_at BIGINT NOT NULL,
  linked_seq BIGINT NOT NULL,
  PRIMARY KEY (kind, external_id))%NOROWID%;
CREATE INDEX identities_account ON identities (account_id, kind, linked_seq);
CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  expires_at BIGINT NOT NULL)%NOROWID%;
CREATE INDEX sessions_expiry ON sessions (expires_at);
CREATE TABLE user_data (
  account_id TEXT NOT NULL REFERENCES accounts(id),
  data_key TEXT NOT NULL,
  value TEXT NOT NULL,
  is_public SMALLINT NOT NULL,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (account_id, data_key))%NOROWID%;
CREATE TABLE balances (
  account_id TEXT NOT NULL REFERENCES accounts(id),
  currency TEXT NOT NULL,
  amount BIGINT NOT NULL CHECK (amount >= 0),
  PRIMARY KEY (account_id, currency))%NOROWID%;
CREATE TABLE ledger (
  id %ID%,
  account_id TEXT NOT NULL,
  currency TEXT NOT NULL,
  delta BIGINT NOT NULL,
  balance BIGINT NOT NULL,
  reason TEXT NOT NULL,
  created_at BIGINT NOT NULL);
CREATE INDEX ledger_account ON ledger (account_id, id);
CREATE TABLE inventory (
  instance_id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  item_id TEXT NOT NULL,
  remaining_uses BIGINT,
  created_at BIGINT NOT NULL)%NOROWID%;
CREATE INDEX inventory_account ON inventory (account_id, item_id);
CREATE TABLE purchases (
  account_id TEXT NOT NULL REFERENCES accounts(id),
  purchase_id TEXT NOT NULL,
  item_id TEXT NOT NULL,
  currency TEXT NOT NULL,
  price BIGINT NOT NULL,
  instance_id TEXT NOT NULL DEFAULT '',
  created_at BIGINT NOT NULL,
  PRIMARY KEY (account_id, purchase_id))%NOROWID%;
CREATE TABLE statistics (
  name TEXT NOT NULL,
  version BIGINT NOT NULL,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  value BIGINT NOT NULL,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (name, version, account_id))%NOROWID%;
CREATE INDEX statistics_rank ON statistics (name, version, value DESC, updated_at, account_id);
CREATE TABLE events (
  id %ID%,
  account_id TEXT NOT NULL,
  name TEXT NOT NULL,
  body TEXT NOT NULL,
  created_at BIGINT NOT NULL);
CREATE TABLE support_messages (
  id %ID%,
  account_id TEXT NOT NULL,
  fields TEXT NOT NULL,
  remote_address TEXT NOT NULL,
  created_at BIGINT NOT NULL)
)SQL";

// Currency changes carry an idempotency key, as purchases do; support
// messages keep their size (for the mailbox's cap) and whether the operator
// has read them, and are counted per address and account for the hourly limits.
constexpr const char* kMigration2 = R"SQL(
CREATE TABLE currency_changes (
  account_id TEXT NOT NULL REFERENCES accounts(id),
  change_id TEXT NOT NULL,
  currency TEXT NOT NULL,
  delta BIGINT NOT NULL,
  created_at BIGINT NOT NULL,
  PRIMARY KEY (account_id, change_id))%NOROWID%;
ALTER TABLE support_messages ADD COLUMN size BIGINT NOT NULL DEFAULT 0;
ALTER TABLE support_messages ADD COLUMN read_at BIGINT NOT NULL DEFAULT 0;
UPDATE support_messages SET size = length(fields) + length(remote_address);
CREATE INDEX support_address ON support_messages (remote_address, created_at);
CREATE INDEX support_account ON support_messages (account_id, created_at)
)SQL";

// The stakes of online matches: one row per match with what the backend took
// and paid, one per staked player with the result it reported.
constexpr const char* kMigration3 = R"SQL(
CREATE TABLE matches (
  room TEXT NOT NULL,
  match_id TEXT NOT NULL,
  stake BIGINT NOT NULL,
  state TEXT NOT NULL,
  players BIGINT NOT NULL DEFAULT 0,
  reports BIGINT NOT NULL DEFAULT 0,
  pot BIGINT NOT NULL DEFAULT 0,
  house_in BIGINT NOT NULL DEFAULT 0,
  house_out BIGINT NOT NULL DEFAULT 0,
  outcome TEXT NOT NULL DEFAULT '',
  created_at BIGINT NOT NULL,
  deadline BIGINT NOT NULL,
  settled_at BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (room, match_id))%NOROWID%;
CREATE INDEX matches_due ON matches (state, deadline);
CREATE TABLE match_players (
  room TEXT NOT NULL,
  match_id TEXT NOT NULL,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  stake BIGINT NOT NULL,
  digest TEXT NOT NULL DEFAULT '',
  winners TEXT NOT NULL DEFAULT '',
  reported_at BIGINT NOT NULL DEFAULT 0,
  payout BIGINT NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL,
  PRIMARY KEY (room, match_id, account_id))%NOROWID%;
CREATE INDEX match_players_account ON match_players (account_id, created_at)
)SQL";

// Grants the server decides: the clocks of the daily reward, the free coins
// and the match wins (one row per account and kind), the reward tokens
// already redeemed, the cups it saw start, and the partners each pack gave.
constexpr const char* kMigration4 = R"SQL(
CREATE TABLE reward_clocks (
  account_id TEXT NOT NULL REFERENCES accounts(id),
  kind TEXT NOT NULL,
  last_at BIGINT NOT NULL,
  step BIGINT NOT NULL,
  window_start BIGINT NOT NULL,
  window_total BIGINT NOT NULL,
  PRIMARY KEY (account_id, kind))%NOROWID%;
CREATE TABLE reward_tokens (
  token_id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL,
  redeemed_at BIGINT NOT NULL)%NOROWID%;
CREATE TABLE cup_runs (
  account_id TEXT NOT NULL REFERENCES accounts(id),
  cup_id TEXT NOT NULL,
  started_at BIGINT NOT NULL,
  finished_at BIGINT NOT NULL DEFAULT 0,
  won SMALLINT NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, cup_id))%NOROWID%;
CREATE TABLE pack_openings (
  id %ID%,
  account_id TEXT NOT NULL,
  item_id TEXT NOT NULL,
  partners TEXT NOT NULL,
  created_at BIGINT NOT NULL)
)SQL";

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::string ForDialect(std::string text, SqlDialect dialect) {
  const bool sqlite = dialect == SqlDialect::Sqlite;
  ReplaceAll(text, "%ID%", sqlite ? "INTEGER PRIMARY KEY" : "BIGSERIAL PRIMARY KEY");
  ReplaceAll(text, "%NOROWID%", sqlite ? " WITHOUT ROWID" : "");
  return text;
}

}  // namespace

std::vector<std::string> Schema::Migrations(SqlDialect dialect) {
  return {ForDialect(kMigration1, dialect), ForDialect(kMigration2, dialect), ForDialect(kMigration3, dialect),
          ForDialect(kMigration4, dialect)};
}

int Schema::Migrate(SqlSession& session, SqlDialect dialect) {
  session.Exec("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
  SqlResult current = session.Exec("SELECT version FROM schema_version");
  int version = 0;
  if (current.Empty()) {
    session.Exec("INSERT INTO schema_version (version) VALUES (0)");
  } else {
    version = static_cast<int>(current.rows[0].Int(0));
  }
  const std::vector<std::string> migrations = Migrations(dialect);
  for (size_t i = static_cast<size_t>(version); i < migrations.size(); ++i) {
    const std::string& text = migrations[i];
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(";\n", start);
      if (end == std::string::npos) end = text.size();
      std::string statement = text.substr(start, end - start);
      if (statement.find_first_not_of(" \n\t") != std::string::npos) session.Exec(statement);
      start = end + 2;
    }
    session.Exec("UPDATE schema_version SET version = $1", {static_cast<std::int64_t>(i + 1)});
  }
  return static_cast<int>(migrations.size());
}

}  // namespace cloud
