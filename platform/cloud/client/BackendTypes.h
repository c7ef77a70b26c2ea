#pragma once
// Plain records the client SDK hands to game code: the answers of the backend
// API, already read out of their JSON. Times are Unix milliseconds.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/cloud/api/ApiError.h"

namespace cloud {

struct ServiceError {
  ErrorCode code = ErrorCode::NetworkError;
  int number = 0;
  std::string name;     // the wire code, e.g. "InsufficientFunds"
  std::string message;  // fit to show after "Error: "
  int httpStatus = 0;

  // "InsufficientFunds (1059): Insufficient funds"
  std::string Report() const;
};

// What a sign-in brings back besides the session.
struct InfoRequest {
  std::vector<std::string> userDataKeys;
  bool titleData = false;
  bool accountInfo = false;
  bool balances = false;
  bool profile = false;
  std::vector<std::string> statistics;
};

struct UserDataRecord {
  std::string value;
  bool isPublic = true;
};

struct AccountInfoData {
  std::string playerId;
  std::string androidDeviceId;
  std::string facebookId;
  std::string googleId;
};

struct ProfileData {
  std::string playerId;
  std::string displayName;
  std::string avatarUrl;
  std::string language;
  std::vector<std::string> linkedPlatforms;
};

struct StatisticData {
  std::string name;
  std::int64_t value = 0;
  std::int64_t version = 0;
};

struct CombinedInfo {
  std::optional<AccountInfoData> accountInfo;
  std::optional<ProfileData> profile;
  std::map<std::string, UserDataRecord> userData;
  std::map<std::string, std::string> titleData;
  std::map<std::string, std::int64_t> balances;
  std::vector<StatisticData> statistics;
};

struct LoginResult {
  std::string playerId;
  bool newlyCreated = false;
  CombinedInfo info;
};

struct BoardRow {
  std::string playerId;
  std::string displayName;
  std::string avatarUrl;
  std::int64_t position = 0;
  std::int64_t value = 0;
};

struct BoardResult {
  std::string statistic;
  std::int64_t version = 0;
  std::optional<std::int64_t> nextReset;
  std::vector<BoardRow> entries;
};

struct ItemInstanceData {
  std::string instanceId;
  std::string itemId;
  std::optional<std::int64_t> remainingUses;
};

struct InventoryResult {
  std::vector<ItemInstanceData> items;
  std::map<std::string, std::int64_t> balances;
};

struct PurchaseData {
  std::string purchaseId;
  bool repeated = false;
  std::vector<ItemInstanceData> items;
  std::int64_t balance = 0;
};

struct ConsumeData {
  std::string instanceId;
  std::string itemId;
  std::int64_t remainingUses = 0;
};

struct CatalogItemData {
  std::string itemId;
  std::string displayName;
  std::string description;
  std::vector<std::pair<std::string, std::int64_t>> prices;  // first listed first
  std::optional<std::int64_t> uses;
};

}  // namespace cloud
