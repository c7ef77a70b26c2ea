#pragma once
// The statements of the two hottest writes, a sign-up that creates its
// account and a currency change, named so that the raw database baselines
// of bench/backend run exactly what the service runs.

namespace cloud::statements {

inline constexpr const char* kFindIdentity =
    "SELECT account_id FROM identities WHERE kind = $1 AND external_id = $2";
inline constexpr const char* kInsertAccount =
    "INSERT INTO accounts (id, created_at) VALUES ($1, $2) ON CONFLICT (id) DO NOTHING";
inline constexpr const char* kInsertIdentity =
    "INSERT INTO identities (kind, external_id, account_id, linked_at, linked_seq) "
    "VALUES ($1, $2, $3, $4, 1) ON CONFLICT (kind, external_id) DO NOTHING";
inline constexpr const char* kInsertBalance =
    "INSERT INTO balances (account_id, currency, amount) VALUES ($1, $2, $3)";
inline constexpr const char* kInsertInitialLedger =
    "INSERT INTO ledger (account_id, currency, delta, balance, reason, created_at) "
    "VALUES ($1, $2, $3, $3, 'initial', $4)";
inline constexpr const char* kInsertSession =
    "INSERT INTO sessions (token_hash, account_id, expires_at) VALUES ($1, $2, $3)";

inline constexpr const char* kClaimChange =
    "INSERT INTO currency_changes (account_id, change_id, currency, delta, created_at) "
    "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (account_id, change_id) DO NOTHING";
inline constexpr const char* kAddBalance =
    "UPDATE balances SET amount = amount + $1 WHERE account_id = $2 AND currency = $3 RETURNING amount";
inline constexpr const char* kInsertLedger =
    "INSERT INTO ledger (account_id, currency, delta, balance, reason, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6)";

}  // namespace cloud::statements
