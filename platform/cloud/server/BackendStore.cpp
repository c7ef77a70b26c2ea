/*
 * Keeps the game's accounts in a SQL database: sign-in identities, sessions, user data, balances,
 * inventory, statistics and support mail. Each database operation hands one lambda to Run, RunVoid
 * or Read, which pass it a session and carry its result out, so the checks and writes of an
 * operation belong to one unit of work. Refusals are thrown as ApiError from inside that lambda,
 * sometimes after rows were written, so the code counts on a throw undoing them. Repeatable
 * operations claim their id first and pay afterwards. SignInWith creates the account, identity and
 * balance rows that the later methods expect to find.
 */
#include "platform/cloud/server/BackendStore.h"

#include <algorithm>
#include <cstdio>

#include "platform/cloud/api/ApiError.h"
#include "platform/cloud/server/Crypto.h"
#include "platform/cloud/server/InventoryGrant.h"
#include "platform/cloud/server/StoreStatements.h"

namespace cloud {
namespace {

using I = std::int64_t;

// Runs work in a write transaction and returns what it returned. The result travels through an
// optional, so R needs no default constructor. It is dereferenced unchecked: if work fails, the
// exception has to leave Transact, or there would be no value here to return.
template <class F>
auto Run(Database& db, F&& work) {
  using R = decltype(work(std::declval<SqlSession&>()));
  std::optional<R> out;
  db.Transact([&](SqlSession& s) { out = work(s); });
  return std::move(*out);
}

// The counterpart of Run for lambdas that only select. A lambda that writes, even through
// ExecLater, belongs in Run or RunVoid instead.
template <class F>
auto Read(Database& db, F&& work) {
  using R = decltype(work(std::declval<SqlSession&>()));
  std::optional<R> out;
  db.Read([&](SqlSession& s) { out = work(s); });
  return std::move(*out);
}

// Run for work without a result; an optional of void does not exist, so it needs its own template.
template <class F>
void RunVoid(Database& db, F&& work) {
  db.Transact([&](SqlSession& s) { work(s); });
}

// Keeps SQL NULL apart from zero. For remaining_uses, NULL means the item has no uses to count,
// while 0 means they are spent.
std::optional<I> OptionalInt(const SqlRow& row, size_t i) {
  if (row.IsNull(i)) return std::nullopt;
  return row.Int(i);
}

// Lets a caller answer "no such account" where the later statements alone could not tell: a select
// on user_data, for instance, is just as empty for an unknown player as for one who has stored
// nothing.
void RequireAccount(SqlSession& s, const std::string& playerId) {
  if (s.Exec("SELECT 1 FROM accounts WHERE id = $1", {playerId}).Empty()) {
    throw ApiError(ErrorCode::AccountNotFound, "Account not found");
  }
}

// The next place in an account's linking order, which decides the device identity that counts as
// current. The aggregate yields a row even without identities, so rows[0] exists and the first
// number is 1; with 1, 2 and 5 stored the next is 6, as gaps left by unlinking are not filled.
// Link gives the number 1 a special meaning: the identity the account was opened with.
I NextLinkSeq(SqlSession& s, const std::string& playerId) {
  SqlResult r = s.Exec("SELECT COALESCE(MAX(linked_seq), 0) FROM identities WHERE account_id = $1", {playerId});
  return r.rows[0].Int(0) + 1;
}

// Ranks by value, then by who reached it first, then by account id. The last key makes the order
// total, so pages read at different offsets of an unchanged board neither overlap nor skip a row.
// LeaderboardAround counts the rows ahead of a player with the same three keys; change both
// together or its window drifts away from the player.
constexpr const char* kBoardColumns =
    "SELECT s.account_id, a.display_name, a.avatar_url, s.value FROM statistics s "
    "JOIN accounts a ON a.id = s.account_id WHERE s.name = $1 AND s.version = $2 "
    "ORDER BY s.value DESC, s.updated_at ASC, s.account_id ASC LIMIT $3 OFFSET $4";

// Reads count rows from the zero-based offset start. The position of a row is computed, not
// stored: with start 20, the third row gets 20 + 2 = 22. Note that count binds to LIMIT and comes
// before start in the parameters.
std::vector<BoardEntry> ReadBoard(SqlSession& s, const std::string& name, I version, I start, I count) {
  SqlResult r = s.Exec(kBoardColumns, {name, version, count, start});
  std::vector<BoardEntry> out;
  out.reserve(r.rows.size());
  for (size_t i = 0; i < r.rows.size(); ++i) {
    const SqlRow& row = r.rows[i];
    out.push_back({row.Text(0), row.Text(1), row.Text(2), start + static_cast<I>(i), row.Int(3)});
  }
  return out;
}

}  // namespace

// These names are stored in identities.kind and also written literally in the SQL of Link and
// UnlinkAndroid and in the comparisons of Account, so changing one here would cut off the rows
// already stored. The final return only serves values outside the enum.
std::string_view IdentityKindName(IdentityKind kind) {
  switch (kind) {
    case IdentityKind::Android: return "android";
    case IdentityKind::Facebook: return "facebook";
    case IdentityKind::Google: return "google";
  }
  return "android";
}

BackendStore::BackendStore(Database& db, const SeedData& seed) : db_(db), seed_(seed) {}

// 16 hex digits: the creation time in milliseconds, then 20 random bits (a
// clash within one millisecond takes another draw). Ids in creation order keep
// a new account's rows at the end of every index on account_id, so sign-ups
// committed together share those pages instead of dirtying one each. Player
// ids are public handles (boards, public data), not secrets.
std::string BackendStore::NewAccountId(I now) {
  // The mask keeps 44 bits, so the stamp never exceeds 11 digits and fits the buffer with its
  // terminator. For example 1700000000000 gives 18BCFE56800. The leading zeros of the format keep
  // the width fixed, which is what makes text order equal creation order. Three random bytes are
  // six hex digits, cut to five to fill the sixteen.
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%011llX", static_cast<unsigned long long>(now) & 0xFFFFFFFFFFFULL);
  return stamp + Crypto::RandomHex(3).substr(0, 5);
}

// Finds the account behind an identity or, if create is set, opens one, and stores a session for
// it in the same transaction, so a token never points at an account that was not committed. Only
// the hash of the token arrives here. A known identity signs in whatever create says; an unknown
// one without create is AccountNotFound.
SignIn BackendStore::SignInWith(IdentityKind kind, const std::string& externalId, bool create,
                                const std::string& tokenHash, I sessionExpiresAt, I now) {
  const std::string kindName(IdentityKindName(kind));
  return Run(db_, [&](SqlSession& s) {
    SignIn result;
    SqlResult found = s.Exec(statements::kFindIdentity, {kindName, externalId});
    if (!found.Empty()) {
      result.playerId = found.rows[0].Text(0);
    } else {
      if (!create) throw ApiError(ErrorCode::AccountNotFound, "User not found");
      std::string id;
      SqlResult linked;
      for (int attempt = 0;; ++attempt) {
        // The account and its identity travel together (a round trip less
        // on PostgreSQL); should the id clash with another account's, the
        // identity just linked to that account is taken back.
        id = NewAccountId(now);
        // Filled in when the queued account insert has run, which is by the time the Exec after it
        // returns; it must not be read before that. It starts at 0 so that a clash, which inserts
        // nothing, reads as "not added".
        std::int64_t added = 0;
        s.ExecLater(statements::kInsertAccount, {id, now}, &added);
        linked = s.Exec(statements::kInsertIdentity, {kindName, externalId, id, now});
        if (added == 1) break;
        // Only a link made by this very attempt is removed. If the identity insert added nothing,
        // the identity belongs to another sign-in and has to stay.
        if (linked.affected == 1) {
          s.Exec("DELETE FROM identities WHERE kind = $1 AND external_id = $2 AND account_id = $3",
                 {kindName, externalId, id});
        }
        // Attempts count from 0, so nine ids are drawn before giving up. The limit keeps a
        // persistent failure from looping forever inside an open transaction.
        if (attempt == 8) throw ApiError(ErrorCode::ServiceUnavailable, "Try again");
      }
      if (linked.affected == 0) {
        // Another sign-in created this identity's account at the same moment.
        s.Exec("DELETE FROM accounts WHERE id = $1", {id});
        // The second lookup returns the winner's account, so both simultaneous sign-ins end in the
        // same one, and created stays unset for this caller. The account row inserted above was
        // removed first, since nothing would ever sign in to it.
        found = s.Exec(statements::kFindIdentity, {kindName, externalId});
        if (found.Empty()) throw ApiError(ErrorCode::ServiceUnavailable, "Try again");
        result.playerId = found.rows[0].Text(0);
      } else {
        // Every currency of the seed gets a row, even at zero, because ChangeBalance and Purchase
        // read a missing row as an unknown currency rather than an empty purse. The ledger gets an
        // opening entry only for amounts other than zero.
        for (const CurrencyInfo& c : seed_.Currencies()) {
          s.ExecLater(statements::kInsertBalance, {id, c.code, c.initialBalance});
          if (c.initialBalance != 0) {
            s.ExecLater(statements::kInsertInitialLedger, {id, c.code, c.initialBalance, now});
          }
        }
        result.playerId = id;
        result.created = true;
      }
    }
    s.ExecLater(statements::kInsertSession, {tokenHash, result.playerId, sessionExpiresAt});
    return result;
  });
}

// Resolves a token hash to its account. The last field tells a revoked session from a live one,
// and the expiry is returned positive in both cases. With expires_at -5000 and now 4000 the result
// is expiry 5000, revoked; at now 5000 it is nothing, just as for a session that ran out normally.
std::optional<BackendStore::Session> BackendStore::SessionAccount(const std::string& tokenHash, I now) {
  return Read(db_, [&](SqlSession& s) -> std::optional<Session> {
    SqlResult r = s.Exec("SELECT account_id, expires_at FROM sessions WHERE token_hash = $1", {tokenHash});
    if (r.Empty()) return std::nullopt;
    // A revoked session keeps its expiry negated until then, so its holder
    // learns why it ended instead of finding it gone.
    const I expires = r.rows[0].Int(1);
    if (expires > now) return Session{r.rows[0].Text(0), expires, false};
    if (expires < 0 && -expires > now) return Session{r.rows[0].Text(0), -expires, true};
    return std::nullopt;
  });
}

// Gathers the profile and its identities. An account may hold several android identities, and the
// ascending linked_seq makes the newest overwrite the older ones, the same one UnlinkAndroid would
// remove. Kinds without an identity leave their field as AccountInfo initialises it.
AccountInfo BackendStore::Account(const std::string& playerId) {
  return Read(db_, [&](SqlSession& s) {
    SqlResult r = s.Exec("SELECT id, created_at, display_name, avatar_url, language FROM accounts WHERE id = $1",
                         {playerId});
    if (r.Empty()) throw ApiError(ErrorCode::AccountNotFound, "Account not found");
    AccountInfo info;
    info.playerId = r.rows[0].Text(0);
    info.createdAt = r.rows[0].Int(1);
    info.displayName = r.rows[0].Text(2);
    info.avatarUrl = r.rows[0].Text(3);
    info.language = r.rows[0].Text(4);
    SqlResult ids = s.Exec(
        "SELECT kind, external_id FROM identities WHERE account_id = $1 ORDER BY linked_seq ASC", {playerId});
    for (const SqlRow& row : ids.rows) {
      const std::string kind = row.Text(0);
      if (kind == "android") info.androidDeviceId = row.Text(1);  // the last one wins
      if (kind == "facebook") info.facebookId = row.Text(1);
      if (kind == "google") info.googleId = row.Text(1);
    }
    return info;
  });
}

bool BackendStore::AccountExists(const std::string& playerId) {
  return Read(db_, [&](SqlSession& s) {
    return !s.Exec("SELECT 1 FROM accounts WHERE id = $1", {playerId}).Empty();
  });
}

// The affected count doubles as the existence check. SQLite and PostgreSQL count matched rows even
// if the value stays the same, so setting the current name again is not mistaken for a missing
// account. SetAvatarUrl and SetLanguage depend on this too.
void BackendStore::SetDisplayName(const std::string& playerId, const std::string& name) {
  RunVoid(db_, [&](SqlSession& s) {
    if (s.Exec("UPDATE accounts SET display_name = $1 WHERE id = $2", {name, playerId}).affected == 0) {
      throw ApiError(ErrorCode::AccountNotFound, "Account not found");
    }
  });
}

void BackendStore::SetAvatarUrl(const std::string& playerId, const std::string& url) {
  RunVoid(db_, [&](SqlSession& s) {
    if (s.Exec("UPDATE accounts SET avatar_url = $1 WHERE id = $2", {url, playerId}).affected == 0) {
      throw ApiError(ErrorCode::AccountNotFound, "Account not found");
    }
  });
}

void BackendStore::SetLanguage(const std::string& playerId, const std::string& language) {
  RunVoid(db_, [&](SqlSession& s) {
    if (s.Exec("UPDATE accounts SET language = $1 WHERE id = $2", {language, playerId}).affected == 0) {
      throw ApiError(ErrorCode::AccountNotFound, "Account not found");
    }
  });
}

// Returns the requested keys, or all of them when keys is empty. Keys that are not stored and,
// with publicOnly, keys that are private are simply absent from the map, so the caller cannot tell
// the two apart.
std::map<std::string, UserDataValue> BackendStore::UserData(const std::string& playerId,
                                                            const std::vector<std::string>& keys,
                                                            bool publicOnly) {
  return Read(db_, [&](SqlSession& s) {
    RequireAccount(s, playerId);
    std::map<std::string, UserDataValue> out;
    auto take = [&](const SqlRow& row) {
      const bool isPublic = row.Int(2) != 0;
      if (publicOnly && !isPublic) return;
      out[row.Text(0)] = {row.Text(1), isPublic};
    };
    // An account holds few keys: one read of them all beats one per key.
    for (const SqlRow& row :
         s.Exec("SELECT data_key, value, is_public FROM user_data WHERE account_id = $1", {playerId}).rows) {
      if (keys.empty() || std::find(keys.begin(), keys.end(), row.Text(0)) != keys.end()) take(row);
    }
    return out;
  });
}

// Applies a batch in which a value without content deletes its key and any other value, the empty
// string included, is stored. isPublic covers the whole batch and overwrites the visibility a key
// had before.
void BackendStore::SetUserData(const std::string& playerId,
                               const std::map<std::string, std::optional<std::string>>& values,
                               bool isPublic, size_t maxKeys, I now) {
  RunVoid(db_, [&](SqlSession& s) {
    RequireAccount(s, playerId);
    for (const auto& [key, value] : values) {
      if (!value) {
        s.Exec("DELETE FROM user_data WHERE account_id = $1 AND data_key = $2", {playerId, key});
        continue;
      }
      s.Exec("INSERT INTO user_data (account_id, data_key, value, is_public, updated_at) "
             "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (account_id, data_key) DO UPDATE SET "
             "value = excluded.value, is_public = excluded.is_public, updated_at = excluded.updated_at",
             {playerId, key, *value, I{isPublic ? 1 : 0}, now});
    }
    // Counted after the writes, so that replacing keys works at the limit: with 100 keys and
    // maxKeys 100, deleting one and adding one passes, as does updating an existing key. Ending at
    // 101 throws, and the whole batch has to be undone with the transaction.
    SqlResult count = s.Exec("SELECT COUNT(*) FROM user_data WHERE account_id = $1", {playerId});
    if (static_cast<size_t>(count.rows[0].Int(0)) > maxKeys) {
      throw ApiError(ErrorCode::TooManyKeys,
                     "An account keeps at most " + std::to_string(maxKeys) + " user data keys");
    }
  });
}

std::map<std::string, I> BackendStore::Balances(const std::string& playerId) {
  return Read(db_, [&](SqlSession& s) {
    std::map<std::string, I> out;
    for (const SqlRow& row :
         s.Exec("SELECT currency, amount FROM balances WHERE account_id = $1", {playerId}).rows) {
      out[row.Text(0)] = row.Int(1);
    }
    return out;
  });
}

// Adds or takes an amount and records it in the ledger with the balance it led to. A non-empty
// changeId makes the call repeatable: the second call with the same id, currency and delta moves
// nothing and reports repeated. An empty changeId gives no such protection, so each call counts.
BackendStore::BalanceChange BackendStore::ChangeBalance(const std::string& playerId, const std::string& currency,
                                                       I delta, const std::string& reason,
                                                       const std::string& changeId, I now) {
  return Run(db_, [&](SqlSession& s) {
    BalanceChange result;
    if (!changeId.empty()) {
      // Claimed first, as a purchase is: a retry arriving while the first
      // attempt runs waits here for it and then finds it.
      SqlResult claimed = s.Exec(statements::kClaimChange, {playerId, changeId, currency, delta, now});
      if (claimed.affected == 0) {
        SqlResult before = s.Exec(
            "SELECT currency, delta FROM currency_changes WHERE account_id = $1 AND change_id = $2",
            {playerId, changeId});
        // A repeat must match the first call in currency and delta; the reason is not compared.
        // This stops a reused id from silently swallowing a different change.
        if (before.Empty() || before.rows[0].Text(0) != currency || before.rows[0].Int(1) != delta) {
          throw ApiError(ErrorCode::ChangeIdReused, "Change id already used for another change");
        }
        // A repeat reports the balance as it is now, which may differ from what the first call
        // returned if other changes came in between.
        SqlResult bal = s.Exec("SELECT amount FROM balances WHERE account_id = $1 AND currency = $2",
                               {playerId, currency});
        result.balance = bal.Empty() ? 0 : bal.rows[0].Int(0);
        result.repeated = true;
        return result;
      }
    }
    // The condition amount >= $1 sits in the UPDATE itself, so check and withdrawal are one step
    // and two simultaneous withdrawals cannot both spend the same coins. With 500 in the purse a
    // delta of -300 leaves 200; a second -300 then matches no row and ends in InsufficientFunds.
    SqlResult r = delta >= 0
        ? s.Exec(statements::kAddBalance, {delta, playerId, currency})
        : s.Exec("UPDATE balances SET amount = amount - $1 WHERE account_id = $2 AND currency = $3 "
                 "AND amount >= $1 RETURNING amount", {-delta, playerId, currency});
    if (r.Empty()) {
      if (s.Exec("SELECT 1 FROM balances WHERE account_id = $1 AND currency = $2", {playerId, currency}).Empty()) {
        throw ApiError(ErrorCode::CurrencyNotFound, "Currency not found: " + currency);
      }
      throw ApiError(ErrorCode::InsufficientFunds, "Insufficient funds");
    }
    result.balance = r.rows[0].Int(0);
    s.ExecLater(statements::kInsertLedger, {playerId, currency, delta, result.balance, reason, now});
    return result;
  });
}

// Newest entries first: the order is by id rather than created_at, so entries written in the same
// millisecond still have a definite order.
std::vector<BackendStore::LedgerEntry> BackendStore::Ledger(const std::string& playerId, size_t limit) {
  return Read(db_, [&](SqlSession& s) {
    std::vector<LedgerEntry> out;
    for (const SqlRow& row :
         s.Exec("SELECT currency, delta, balance, reason, created_at FROM ledger WHERE account_id = $1 "
                "ORDER BY id DESC LIMIT $2", {playerId, static_cast<I>(limit)}).rows) {
      out.push_back({row.Text(0), row.Int(1), row.Int(2), row.Text(3), row.Int(4)});
    }
    return out;
  });
}

// The instance id breaks ties between items granted at the same time, which keeps the order stable
// between calls.
std::vector<ItemInstance> BackendStore::Inventory(const std::string& playerId) {
  return Read(db_, [&](SqlSession& s) {
    std::vector<ItemInstance> out;
    for (const SqlRow& row :
         s.Exec("SELECT instance_id, item_id, remaining_uses FROM inventory WHERE account_id = $1 "
                "ORDER BY created_at, instance_id", {playerId}).rows) {
      out.push_back({row.Text(0), row.Text(1), OptionalInt(row, 2)});
    }
    return out;
  });
}

// Claims the purchase id, takes the price, grants the item and notes the granted instance on the
// purchase row, all in one transaction. Currency and price come from the caller and are not
// checked against the item here. With a balance of 1000 and a price of 250 the result and the
// ledger both show 750.
PurchaseResult BackendStore::Purchase(const std::string& playerId, const std::string& purchaseId,
                                      const CatalogItem& item, const std::string& currency, I price, I now) {
  return Run(db_, [&](SqlSession& s) {
    PurchaseResult result;
    // The purchase row goes first: a second request with the same id waits
    // here for the first and then finds it.
    SqlResult claimed = s.Exec(
        "INSERT INTO purchases (account_id, purchase_id, item_id, currency, price, created_at) "
        "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (account_id, purchase_id) DO NOTHING",
        {playerId, purchaseId, item.itemId, currency, price, now});
    if (claimed.affected == 0) {
      SqlResult before = s.Exec(
          "SELECT item_id, instance_id FROM purchases WHERE account_id = $1 AND purchase_id = $2",
          {playerId, purchaseId});
      // Only the item decides whether this is a true repeat. The currency and price of the second
      // request are not compared; the currency merely selects which balance is reported back.
      if (before.Empty() || before.rows[0].Text(0) != item.itemId) {
        throw ApiError(ErrorCode::PurchaseIdReused, "Purchase id already used for another item");
      }
      result.repeated = true;
      result.instance = {before.rows[0].Text(1), item.itemId, std::nullopt};
      SqlResult current = s.Exec("SELECT remaining_uses FROM inventory WHERE instance_id = $1 AND account_id = $2",
                                 {result.instance.instanceId, playerId});
      // Consume deletes an instance when its last use goes, so a missing row is no error here: an
      // item with uses is reported with 0 left, and one without uses keeps no count.
      if (!current.Empty()) result.instance.remainingUses = OptionalInt(current.rows[0], 0);
      else if (item.uses) result.instance.remainingUses = 0;  // used up since
      SqlResult bal = s.Exec("SELECT amount FROM balances WHERE account_id = $1 AND currency = $2",
                             {playerId, currency});
      result.balance = bal.Empty() ? 0 : bal.rows[0].Int(0);
      return result;
    }
    SqlResult paid = s.Exec("UPDATE balances SET amount = amount - $1 WHERE account_id = $2 AND currency = $3 "
                            "AND amount >= $1 RETURNING amount", {price, playerId, currency});
    if (paid.Empty()) {
      if (s.Exec("SELECT 1 FROM balances WHERE account_id = $1 AND currency = $2", {playerId, currency}).Empty()) {
        throw ApiError(ErrorCode::CurrencyNotFound, "Currency not found: " + currency);
      }
      throw ApiError(ErrorCode::InsufficientFunds, "Insufficient funds");
    }
    result.balance = paid.rows[0].Int(0);
    s.ExecLater(statements::kInsertLedger,
                {playerId, currency, -price, result.balance, "purchase " + item.itemId + " " + purchaseId, now});
    result.instance = InventoryGrant::Add(s, playerId, item, now);
    // The instance id is known only after the grant, hence the second write to the claimed row. A
    // repeated purchase reads it from there to return the same instance instead of granting
    // another.
    s.ExecLater("UPDATE purchases SET instance_id = $1 WHERE account_id = $2 AND purchase_id = $3",
                {result.instance.instanceId, playerId, purchaseId});
    return result;
  });
}

// Takes count uses from an instance the player owns. From 3 uses, taking 2 leaves 1; taking 2
// again changes nothing and throws NoRemainingUses, since a partial take is not made.
ConsumeResult BackendStore::Consume(const std::string& playerId, const std::string& instanceId, I count) {
  return Run(db_, [&](SqlSession& s) {
    SqlResult r = s.Exec(
        "UPDATE inventory SET remaining_uses = remaining_uses - $1 WHERE instance_id = $2 AND account_id = $3 "
        "AND remaining_uses >= $1 RETURNING remaining_uses, item_id",
        {count, instanceId, playerId});
    // NULL >= $1 is not true in SQL, so items without a use count fail the UPDATE just like
    // missing or exhausted ones. The second query sorts out which of the three it was.
    if (r.Empty()) {
      SqlResult found = s.Exec("SELECT remaining_uses FROM inventory WHERE instance_id = $1 AND account_id = $2",
                               {instanceId, playerId});
      if (found.Empty()) throw ApiError(ErrorCode::ItemInstanceNotFound, "Item instance not found");
      if (found.rows[0].IsNull(0)) throw ApiError(ErrorCode::ItemNotConsumable, "Item has no uses to consume");
      throw ApiError(ErrorCode::NoRemainingUses, "Not enough remaining uses");
    }
    ConsumeResult result{instanceId, r.rows[0].Text(1), r.rows[0].Int(0)};
    // The caller still gets a result with 0 uses, though the row is gone. The player's ownership
    // was settled by the UPDATE above, so the instance id alone is enough here.
    if (result.remainingUses == 0) {
      s.Exec("DELETE FROM inventory WHERE instance_id = $1", {instanceId});
    }
    return result;
  });
}

// Overwrites the stored values, lower ones included; rules about how a score may grow have to be
// applied before this call. For ties: a player who reached 50 at time 10 and sends 50 again at 20
// keeps time 10, and so stays ahead of one who reached 50 at 15.
void BackendStore::SetStatistics(const std::string& playerId, const std::vector<StatisticValue>& values, I now) {
  RunVoid(db_, [&](SqlSession& s) {
    for (const StatisticValue& v : values) {
      // updated_at only moves when the value does, so a tie keeps its order.
      s.ExecLater("INSERT INTO statistics (name, version, account_id, value, updated_at) VALUES ($1, $2, $3, $4, $5) "
                  "ON CONFLICT (name, version, account_id) DO UPDATE SET value = excluded.value, "
                  "updated_at = CASE WHEN statistics.value = excluded.value THEN statistics.updated_at "
                  "ELSE excluded.updated_at END",
                  {v.name, v.version, playerId, v.value, now});
    }
  });
}

// The answer follows the order of names and leaves out those without a value, so it can be shorter
// than the request; match entries by name, not by index.
std::vector<StatisticValue> BackendStore::Statistics(const std::string& playerId,
                                                     const std::vector<std::string>& names, I version) {
  return Read(db_, [&](SqlSession& s) {
    std::vector<StatisticValue> out;
    for (const std::string& name : names) {
      SqlResult r = s.Exec("SELECT value FROM statistics WHERE name = $1 AND version = $2 AND account_id = $3",
                           {name, version, playerId});
      if (!r.Empty()) out.push_back({name, version, r.rows[0].Int(0)});
    }
    return out;
  });
}

// Returns the value together with the time it last changed, which SetStatistics leaves alone when
// the same value is sent again.
std::optional<BackendStore::StatisticRow> BackendStore::StatisticOf(const std::string& playerId,
                                                                   const std::string& name, I version) {
  return Read(db_, [&](SqlSession& s) -> std::optional<StatisticRow> {
    SqlResult r = s.Exec("SELECT value, updated_at FROM statistics WHERE name = $1 AND version = $2 AND account_id = $3",
                         {name, version, playerId});
    if (r.Empty()) return std::nullopt;
    return StatisticRow{r.rows[0].Int(0), r.rows[0].Int(1)};
  });
}

std::vector<BoardEntry> BackendStore::Leaderboard(const std::string& name, I version, I start, I count) {
  return Read(db_, [&](SqlSession& s) { return ReadBoard(s, name, version, start, count); });
}

// Returns a window of the board around the player, or an empty one if the player has no value in
// this version.
std::vector<BoardEntry> BackendStore::LeaderboardAround(const std::string& playerId, const std::string& name,
                                                        I version, I count) {
  return Read(db_, [&](SqlSession& s) {
    SqlResult own = s.Exec("SELECT value, updated_at FROM statistics WHERE name = $1 AND version = $2 AND account_id = $3",
                           {name, version, playerId});
    if (own.Empty()) return std::vector<BoardEntry>{};
    const I value = own.rows[0].Int(0);
    const I updated = own.rows[0].Int(1);
    // The number of rows that sort before the player's own is the player's zero-based position.
    // The nested conditions spell out the board's order: a higher value, or the same value reached
    // earlier, or both equal and a smaller account id.
    SqlResult ahead = s.Exec(
        "SELECT COUNT(*) FROM statistics WHERE name = $1 AND version = $2 AND (value > $3 OR "
        "(value = $3 AND (updated_at < $4 OR (updated_at = $4 AND account_id < $5))))",
        {name, version, value, updated, playerId});
    const I position = ahead.rows[0].Int(0);
    // Puts the player in the middle: position 10 with count 5 starts at 8 and covers 8 to 12. An
    // even count leans downwards: with 4 the window is 9 to 12. Near the top it is pinned at 0, so
    // position 1 with count 5 shows 0 to 4; near the bottom it just comes out shorter.
    const I start = std::max<I>(0, position - (count - 1) / 2);
    return ReadBoard(s, name, version, start, count);
  });
}

// Attaches an identity to the account, taking it from another one only with force and only if the
// checks below allow it. Returns how many sessions were ended, which is 0 for social identities
// and for the device that was already current.
I BackendStore::Link(const std::string& playerId, IdentityKind kind, const std::string& externalId,
                     bool force, I now, const std::string& keepSessionHash) {
  const std::string kindName(IdentityKindName(kind));
  return Run(db_, [&](SqlSession& s) -> I {
    RequireAccount(s, playerId);
    const I seq = NextLinkSeq(s, playerId);
    SqlResult owner = s.Exec("SELECT account_id, linked_seq FROM identities WHERE kind = $1 AND external_id = $2",
                             {kindName, externalId});
    if (!owner.Empty() && owner.rows[0].Text(0) != playerId) {
      if (!force) throw ApiError(ErrorCode::IdentityAlreadyLinked, "This identity is already linked to another account");
      const std::string other = owner.rows[0].Text(0);
      if (kind == IdentityKind::Android && owner.rows[0].Int(1) == 1) {
        // The identity that opened a device's account is how that device
        // signs in: taking it would sign the device into this account.
        throw ApiError(ErrorCode::DeviceIdentityTaken, "This device identity signs in another account");
      }
      // Example: if the other account was opened with a device (linked_seq 1) and later linked
      // Google, one way in remains and Google may move. If it was opened with Google and has only
      // a later device, the count is 0 and the move is refused even with force.
      if (kind != IdentityKind::Android) {
        // Its ways in: social identities and the device identity it was opened with.
        SqlResult ways = s.Exec(
            "SELECT COUNT(*) FROM identities WHERE account_id = $1 AND NOT (kind = $2 AND external_id = $3) "
            "AND (kind <> 'android' OR linked_seq = 1)",
            {other, kindName, externalId});
        if (ways.rows[0].Int(0) == 0) {
          throw ApiError(ErrorCode::IdentityIsOnlySignIn,
                         "This account is the only way into another game account; sign in with it to switch to "
                         "that account");
        }
      }
    }
    // Has to be read before the insert below, which would make the new device the latest one and
    // hide the change of device.
    std::string previousDevice;
    if (kind == IdentityKind::Android) {
      SqlResult last = s.Exec("SELECT external_id FROM identities WHERE account_id = $1 AND kind = 'android' "
                              "ORDER BY linked_seq DESC LIMIT 1", {playerId});
      if (!last.Empty()) previousDevice = last.rows[0].Text(0);
    }
    if (kind != IdentityKind::Android) {
      // One Facebook and one Google identity per account: a new one replaces it.
      s.Exec("DELETE FROM identities WHERE account_id = $1 AND kind = $2 AND external_id <> $3",
             {playerId, kindName, externalId});
    }
    // The upsert covers a new identity, one taken over from another account, and one this account
    // already has. In the last case it renews linked_at and linked_seq, which makes an older
    // device current again.
    s.Exec("INSERT INTO identities (kind, external_id, account_id, linked_at, linked_seq) VALUES ($1, $2, $3, $4, $5) "
           "ON CONFLICT (kind, external_id) DO UPDATE SET account_id = excluded.account_id, "
           "linked_at = excluded.linked_at, linked_seq = excluded.linked_seq",
           {kindName, externalId, playerId, now, seq});
    // Negating expires_at marks a session as revoked in the form SessionAccount understands. The
    // condition expires_at > $3 matters: without it a session already negated would be turned
    // positive and come back to life. keepSessionHash spares the session to be kept.
    if (kind != IdentityKind::Android || previousDevice == externalId) return 0;
    // One device at a time: the sessions of the others end here, and their
    // next call says so.
    return s.Exec("UPDATE sessions SET expires_at = -expires_at WHERE account_id = $1 AND token_hash <> $2 "
                  "AND expires_at > $3",
                  {playerId, keepSessionHash, now}).affected;
  });
}

// Removes the most recently linked device, not every device, so an earlier one becomes current
// again. The count covers all kinds of identity and must be above one, or nobody could sign in to
// the account any more. Sessions are left as they are.
void BackendStore::UnlinkAndroid(const std::string& playerId) {
  RunVoid(db_, [&](SqlSession& s) {
    SqlResult last = s.Exec("SELECT external_id FROM identities WHERE account_id = $1 AND kind = 'android' "
                            "ORDER BY linked_seq DESC LIMIT 1", {playerId});
    if (last.Empty()) throw ApiError(ErrorCode::AccountNotLinked, "No Android device is linked to this account");
    SqlResult total = s.Exec("SELECT COUNT(*) FROM identities WHERE account_id = $1", {playerId});
    if (total.rows[0].Int(0) <= 1) {
      throw ApiError(ErrorCode::LastIdentity, "The account's only sign-in cannot be unlinked");
    }
    s.Exec("DELETE FROM identities WHERE kind = 'android' AND external_id = $1", {last.rows[0].Text(0)});
  });
}

void BackendStore::AddEvent(const std::string& playerId, const std::string& name, const std::string& body, I now) {
  RunVoid(db_, [&](SqlSession& s) {
    s.ExecLater("INSERT INTO events (account_id, name, body, created_at) VALUES ($1, $2, $3, $4)",
                {playerId, name, body, now});
  });
}

// Stores a message after three limits: per address, per account and total size. An empty playerId
// stands for a sender without an account, who is held only to the address and size limits.
void BackendStore::AddSupportMessage(const std::string& playerId, const std::string& fields,
                                     const std::string& remoteAddress, const SupportLimits& limits, I now) {
  constexpr I kHourMs = 3600 * 1000;
  const I size = static_cast<I>(fields.size() + remoteAddress.size());
  RunVoid(db_, [&](SqlSession& s) {
    // Counted from the table, not in memory, so the limits hold across
    // servers sharing one database.
    const I fromAddress = s.Exec("SELECT COUNT(*) FROM support_messages WHERE remote_address = $1 AND created_at > $2",
                                 {remoteAddress, now - kHourMs}).rows[0].Int(0);
    // The comparison is with messages already stored, so a limit of 5 accepts the fifth and
    // refuses the sixth within a sliding hour.
    if (fromAddress >= limits.perAddressPerHour) {
      throw ApiError(ErrorCode::TooManyRequests,
                     "Too many messages from this address; please try again in an hour");
    }
    if (!playerId.empty()) {
      const I fromAccount = s.Exec("SELECT COUNT(*) FROM support_messages WHERE account_id = $1 AND created_at > $2",
                                   {playerId, now - kHourMs}).rows[0].Int(0);
      if (fromAccount >= limits.perAccountPerHour) {
        throw ApiError(ErrorCode::TooManyRequests,
                       "Too many messages from this account; please try again in an hour");
      }
    }
    // A lambda because the sum is needed again after the deletion. With a cap of 1000 bytes, 950
    // stored and a message of 100, the first check fails; if 300 of those bytes were read
    // messages, 650 + 100 then fits. Landing exactly on the cap is accepted.
    auto stored = [&] { return s.Exec("SELECT COALESCE(SUM(size), 0) FROM support_messages").rows[0].Int(0); };
    if (stored() + size > limits.maxTotalBytes) {
      // Messages the operator has read give way; unread ones are kept and
      // the newcomer is refused. Servers inserting at the same moment may
      // pass the cap by their few messages.
      s.Exec("DELETE FROM support_messages WHERE read_at > 0");
      if (stored() + size > limits.maxTotalBytes) {
        throw ApiError(ErrorCode::SupportMailboxFull,
                       "The support mailbox is full; please try again later");
      }
    }
    s.Exec("INSERT INTO support_messages (account_id, fields, remote_address, created_at, size) "
           "VALUES ($1, $2, $3, $4, $5)",
           {playerId, fields, remoteAddress, now, size});
  });
}

// Marks everything up to and including upToId and returns how many were newly marked. A read_at of
// 0 means unread; the condition on it keeps the first reading time when the call is repeated.
// Marked messages may be deleted by AddSupportMessage when space runs short.
I BackendStore::MarkSupportMessagesRead(I upToId, I now) {
  return Run(db_, [&](SqlSession& s) {
    return s.Exec("UPDATE support_messages SET read_at = $1 WHERE id <= $2 AND read_at = 0", {now, upToId}).affected;
  });
}

// Pages in id order: afterId is exclusive, so passing the last id received fetches the next page.
// Reading a page does not mark its messages; MarkSupportMessagesRead does.
std::vector<SupportMessage> BackendStore::SupportMessages(I afterId, size_t limit) {
  return Read(db_, [&](SqlSession& s) {
    std::vector<SupportMessage> out;
    for (const SqlRow& row :
         s.Exec("SELECT id, account_id, fields, remote_address, created_at, read_at FROM support_messages "
                "WHERE id > $1 ORDER BY id LIMIT $2", {afterId, static_cast<I>(limit)}).rows) {
      out.push_back({row.Int(0), row.Text(1), row.Text(2), row.Text(3), row.Int(4), row.Int(5) > 0});
    }
    return out;
  });
}

// Deletes exactly the sessions SessionAccount no longer answers for. At now 5000, rows with 4000
// and -4000 go, while 6000 and -6000 stay, the latter so that its holder can still learn it was
// revoked. Returns the number deleted.
I BackendStore::SweepSessions(I now) {
  return Run(db_, [&](SqlSession& s) {
    return s.Exec("DELETE FROM sessions WHERE (expires_at >= 0 AND expires_at <= $1) OR "
                  "(expires_at < 0 AND expires_at >= -$1)", {now}).affected;
  });
}

// Revoked sessions drop out of activeSessions by themselves, as their negative expiry is never
// above now. Each figure counts over a whole table, so the cost grows with the data.
StoreCounts BackendStore::Counts(I now) {
  return Read(db_, [&](SqlSession& s) {
    StoreCounts c;
    c.accounts = s.Exec("SELECT COUNT(*) FROM accounts").rows[0].Int(0);
    c.activeSessions = s.Exec("SELECT COUNT(*) FROM sessions WHERE expires_at > $1", {now}).rows[0].Int(0);
    c.supportMessages = s.Exec("SELECT COUNT(*) FROM support_messages").rows[0].Int(0);
    return c;
  });
}

}  // namespace cloud
