#pragma once
// The account logic of the backend service over the storage seam: accounts
// and their identities, sessions, user data, balances with their ledger,
// inventory and purchases, statistics by version, events and support messages.
// No sockets and no JSON here. Every operation is one transaction; an
// ApiError thrown inside rolls it back. Thread-safe (the database is).
// Times are Unix milliseconds.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/db/Database.h"
#include "platform/cloud/server/SeedData.h"

namespace cloud {

// Stored as text; the names are what the API uses.
enum class IdentityKind { Android, Facebook, Google };
std::string_view IdentityKindName(IdentityKind kind);

struct AccountInfo {
  std::string playerId;
  std::int64_t createdAt = 0;
  std::string displayName;
  std::string avatarUrl;
  std::string language;
  std::string androidDeviceId;  // the device linked last; empty when none
  std::string facebookId;
  std::string googleId;
};

struct SignIn {
  std::string playerId;
  bool created = false;
};

struct UserDataValue {
  std::string value;
  bool isPublic = false;
};

struct ItemInstance {
  std::string instanceId;
  std::string itemId;
  std::optional<std::int64_t> remainingUses;
};

struct PurchaseResult {
  ItemInstance instance;  // the instance as it stands after the purchase
  std::int64_t balance = 0;
  bool repeated = false;  // the purchase id had been applied before
};

struct ConsumeResult {
  std::string instanceId;
  std::string itemId;
  std::int64_t remainingUses = 0;
};

struct StatisticValue {
  std::string name;
  std::int64_t version = 0;
  std::int64_t value = 0;
};

struct BoardEntry {
  std::string playerId;
  std::string displayName;
  std::string avatarUrl;
  std::int64_t position = 0;
  std::int64_t value = 0;
};

struct SupportMessage {
  std::int64_t id = 0;
  std::string playerId;
  std::string fields;  // JSON object text
  std::string remoteAddress;
  std::int64_t createdAt = 0;
  bool read = false;
};

struct SupportLimits {
  std::int64_t perAddressPerHour = 10;
  std::int64_t perAccountPerHour = 10;
  std::int64_t maxTotalBytes = 64LL * 1024 * 1024;
};

struct StoreCounts {
  std::int64_t accounts = 0;
  std::int64_t activeSessions = 0;
  std::int64_t supportMessages = 0;
};

class BackendStore {
 public:
  BackendStore(Database& db, const SeedData& seed);

  // A new player id, in creation order (see the definition).
  static std::string NewAccountId(std::int64_t now);

  // Finds the account of an identity, or creates it (with the seed's starting
  // balances) when create is set; AccountNotFound otherwise. Stores a session
  // under tokenHash in the same transaction.
  SignIn SignInWith(IdentityKind kind, const std::string& externalId, bool create,
                    const std::string& tokenHash, std::int64_t sessionExpiresAt, std::int64_t now);
  // Deletes expired sessions; returns how many.
  std::int64_t SweepSessions(std::int64_t now);
  struct Session {
    std::string playerId;
    std::int64_t expiresAt = 0;
    bool revoked = false;  // ended early: the account moved to another device
  };
  // A live or revoked session, or empty.
  std::optional<Session> SessionAccount(const std::string& tokenHash, std::int64_t now);

  AccountInfo Account(const std::string& playerId);
  bool AccountExists(const std::string& playerId);
  void SetDisplayName(const std::string& playerId, const std::string& name);
  void SetAvatarUrl(const std::string& playerId, const std::string& url);
  void SetLanguage(const std::string& playerId, const std::string& language);

  // Empty keys: every key. publicOnly keeps private values out (other players).
  std::map<std::string, UserDataValue> UserData(const std::string& playerId,
                                                const std::vector<std::string>& keys, bool publicOnly);
  // A null value deletes the key. Refused with TooManyKeys past maxKeys.
  void SetUserData(const std::string& playerId,
                   const std::map<std::string, std::optional<std::string>>& values, bool isPublic,
                   size_t maxKeys, std::int64_t now);

  std::map<std::string, std::int64_t> Balances(const std::string& playerId);
  // delta > 0 adds, delta < 0 subtracts (refused when the balance is short).
  // Returns the new balance. Every change lands in the ledger with its reason.
  // A non-empty changeId is applied once per account: a repeat of the same
  // change answers the balance as it stands, with repeated set; the same id
  // for another change is ChangeIdReused.
  struct BalanceChange {
    std::int64_t balance = 0;
    bool repeated = false;
  };
  BalanceChange ChangeBalance(const std::string& playerId, const std::string& currency, std::int64_t delta,
                              const std::string& reason, const std::string& changeId, std::int64_t now);
  struct LedgerEntry {
    std::string currency;
    std::int64_t delta = 0;
    std::int64_t balance = 0;
    std::string reason;
    std::int64_t createdAt = 0;
  };
  std::vector<LedgerEntry> Ledger(const std::string& playerId, size_t limit);

  std::vector<ItemInstance> Inventory(const std::string& playerId);
  // Price and item were checked against the catalog by the caller; here the
  // payment and the grant happen together or not at all, once per purchase id.
  PurchaseResult Purchase(const std::string& playerId, const std::string& purchaseId,
                          const CatalogItem& item, const std::string& currency, std::int64_t price,
                          std::int64_t now);
  ConsumeResult Consume(const std::string& playerId, const std::string& instanceId, std::int64_t count);

  // All the values or none, in one transaction.
  void SetStatistics(const std::string& playerId, const std::vector<StatisticValue>& values, std::int64_t now);
  std::vector<StatisticValue> Statistics(const std::string& playerId,
                                         const std::vector<std::string>& names, std::int64_t version);
  // One stored value with the time it last changed; none when the player has no value.
  struct StatisticRow {
    std::int64_t value = 0;
    std::int64_t updatedAt = 0;
  };
  std::optional<StatisticRow> StatisticOf(const std::string& playerId, const std::string& name, std::int64_t version);
  // Best first: higher value, then who reached it first, then player id.
  std::vector<BoardEntry> Leaderboard(const std::string& name, std::int64_t version,
                                      std::int64_t start, std::int64_t count);
  // Entries around the player (the player in the middle when possible);
  // empty when the player has no value in that version.
  std::vector<BoardEntry> LeaderboardAround(const std::string& playerId, const std::string& name,
                                            std::int64_t version, std::int64_t count);

  // force moves the identity away from another account; without it such an
  // identity is refused with IdentityAlreadyLinked. Even forced, nothing that
  // is another account's way in moves: a device identity that opened its
  // account (DeviceIdentityTaken), or a social identity that account has no
  // other way in than (IdentityIsOnlySignIn). A device link that changes the
  // account's device revokes its other sessions (all but keepSessionHash's)
  // and returns how many.
  std::int64_t Link(const std::string& playerId, IdentityKind kind, const std::string& externalId,
                    bool force, std::int64_t now, const std::string& keepSessionHash = "");
  // Removes the device linked last. AccountNotLinked when there is none.
  void UnlinkAndroid(const std::string& playerId);

  void AddEvent(const std::string& playerId, const std::string& name, const std::string& body,
                std::int64_t now);
  // Refused with TooManyRequests past the hourly limits of the address or
  // the account, and with SupportMailboxFull when the stored messages would
  // pass maxTotalBytes even after the read ones give way: unread messages are
  // never dropped for newer ones.
  void AddSupportMessage(const std::string& playerId, const std::string& fields,
                         const std::string& remoteAddress, const SupportLimits& limits, std::int64_t now);
  std::vector<SupportMessage> SupportMessages(std::int64_t afterId, size_t limit);
  // Marks the messages up to upToId read; returns how many were unread.
  std::int64_t MarkSupportMessagesRead(std::int64_t upToId, std::int64_t now);

  StoreCounts Counts(std::int64_t now);

 private:
  Database& db_;
  const SeedData& seed_;
};

}  // namespace cloud
