/*
 * Keeps the name, number and HTTP status of the error codes in one compile-time table, so that a
 * code's three values are edited together. Name, Number and HttpStatus look a row up by code
 * through Find, while FromName searches by name to turn text back into a code. The two directions
 * treat a miss differently: Find falls back to a row, FromName returns nothing.
 */
#include "platform/cloud/api/ApiError.h"

#include <array>

namespace cloud {
namespace {

// One row of the table. The name is a view of a string literal, so what Name returns stays valid
// for the whole run without a copy.
struct Entry {
  ErrorCode code;
  std::string_view name;
  // Different in every row, so a number identifies one error; a new row needs a number not yet
  // taken.
  int number;
  // Shared by many rows, so it does not identify the error: RewardNotReady and CupTooFast both
  // give 409. NetworkError has 0, which is no HTTP status.
  int status;
};

// The array's length is deduced from the rows, so adding one needs no count changed. Rows are not
// sorted by number (1005 follows 1012), and lookups do not depend on order except at the end: the
// last row is the fallback of Find, so new rows belong above NetworkError.
constexpr std::array kEntries = {
    Entry{ErrorCode::InvalidRequest, "InvalidRequest", 1000, 400},
    Entry{ErrorCode::InvalidJson, "InvalidJson", 1001, 400},
    Entry{ErrorCode::BodyTooLarge, "BodyTooLarge", 1002, 413},
    Entry{ErrorCode::UnknownRoute, "UnknownRoute", 1003, 404},
    Entry{ErrorCode::MethodNotAllowed, "MethodNotAllowed", 1004, 405},
    Entry{ErrorCode::NotAuthenticated, "NotAuthenticated", 1010, 401},
    Entry{ErrorCode::SessionExpired, "SessionExpired", 1011, 401},
    Entry{ErrorCode::NotPermitted, "NotPermitted", 1012, 403},
    Entry{ErrorCode::AccountNotFound, "AccountNotFound", 1005, 404},
    Entry{ErrorCode::InvalidCredential, "InvalidCredential", 1013, 401},
    Entry{ErrorCode::AccountNotLinked, "AccountNotLinked", 1014, 400},
    Entry{ErrorCode::InvalidDisplayName, "InvalidDisplayName", 1020, 400},
    Entry{ErrorCode::InvalidKey, "InvalidKey", 1021, 400},
    Entry{ErrorCode::ValueTooLarge, "ValueTooLarge", 1022, 400},
    Entry{ErrorCode::TooManyKeys, "TooManyKeys", 1023, 400},
    Entry{ErrorCode::CurrencyNotFound, "CurrencyNotFound", 1050, 404},
    Entry{ErrorCode::InsufficientFunds, "InsufficientFunds", 1059, 400},
    Entry{ErrorCode::AmountOutOfRange, "AmountOutOfRange", 1060, 400},
    Entry{ErrorCode::ClientGrantsDisabled, "ClientGrantsDisabled", 1061, 403},
    Entry{ErrorCode::ChangeIdReused, "ChangeIdReused", 1062, 409},
    Entry{ErrorCode::CatalogNotFound, "CatalogNotFound", 1070, 404},
    Entry{ErrorCode::ItemNotFound, "ItemNotFound", 1071, 404},
    Entry{ErrorCode::WrongPrice, "WrongPrice", 1072, 400},
    Entry{ErrorCode::PurchaseIdReused, "PurchaseIdReused", 1073, 409},
    Entry{ErrorCode::ItemInstanceNotFound, "ItemInstanceNotFound", 1080, 404},
    Entry{ErrorCode::ItemNotConsumable, "ItemNotConsumable", 1081, 400},
    Entry{ErrorCode::NoRemainingUses, "NoRemainingUses", 1082, 400},
    Entry{ErrorCode::StatisticNotFound, "StatisticNotFound", 1090, 404},
    Entry{ErrorCode::StatisticVersionClosed, "StatisticVersionClosed", 1091, 409},
    Entry{ErrorCode::IdentityAlreadyLinked, "IdentityAlreadyLinked", 1119, 409},
    Entry{ErrorCode::LastIdentity, "LastIdentity", 1120, 409},
    Entry{ErrorCode::TooManyRequests, "TooManyRequests", 1130, 429},
    Entry{ErrorCode::SupportMailboxFull, "SupportMailboxFull", 1131, 503},
    Entry{ErrorCode::StakeMismatch, "StakeMismatch", 1160, 409},
    Entry{ErrorCode::MatchClosed, "MatchClosed", 1161, 409},
    Entry{ErrorCode::NotStaked, "NotStaked", 1162, 403},
    Entry{ErrorCode::TooManyOpenMatches, "TooManyOpenMatches", 1163, 429},
    Entry{ErrorCode::ReportChanged, "ReportChanged", 1164, 409},
    Entry{ErrorCode::DeviceIdentityTaken, "DeviceIdentityTaken", 1121, 409},
    Entry{ErrorCode::IdentityIsOnlySignIn, "IdentityIsOnlySignIn", 1122, 409},
    Entry{ErrorCode::SessionRevoked, "SessionRevoked", 1015, 401},
    Entry{ErrorCode::ReadOnlyKey, "ReadOnlyKey", 1024, 403},
    Entry{ErrorCode::NotForSale, "NotForSale", 1074, 403},
    Entry{ErrorCode::NotAPack, "NotAPack", 1083, 400},
    Entry{ErrorCode::RewardNotReady, "RewardNotReady", 1140, 409},
    Entry{ErrorCode::RewardTokenInvalid, "RewardTokenInvalid", 1141, 403},
    Entry{ErrorCode::RewardTokenUsed, "RewardTokenUsed", 1142, 409},
    Entry{ErrorCode::RewardLimitReached, "RewardLimitReached", 1143, 429},
    Entry{ErrorCode::CupNotFound, "CupNotFound", 1150, 404},
    Entry{ErrorCode::CupTooFast, "CupTooFast", 1151, 409},
    Entry{ErrorCode::ServiceUnavailable, "ServiceUnavailable", 1500, 503},
    Entry{ErrorCode::Internal, "Internal", 1501, 500},
    Entry{ErrorCode::NetworkError, "NetworkError", 1600, 0},
};

const Entry& Find(ErrorCode code) {
  for (const Entry& e : kEntries) {
    if (e.code == code) return e;
  }
  // A code without a row is answered as the last one: name "NetworkError", number 1600, status 0.
  // A new ErrorCode therefore needs its row here, or it is reported as a network failure.
  return kEntries.back();
}

}  // namespace

std::string_view ApiError::Name(ErrorCode code) { return Find(code).name; }
int ApiError::Number(ErrorCode code) { return Find(code).number; }
int ApiError::HttpStatus(ErrorCode code) { return Find(code).status; }

std::optional<ErrorCode> ApiError::FromName(std::string_view name) {
  for (const Entry& e : kEntries) {
    // The comparison is exact, letter case included: "NotForSale" is found, "notforsale" is not.
    // An unknown name gives an empty optional rather than NetworkError, so the caller can tell the
    // two apart.
    if (e.name == name) return e.code;
  }
  return std::nullopt;
}

}  // namespace cloud
