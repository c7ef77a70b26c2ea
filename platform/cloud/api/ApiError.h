#pragma once
// The error vocabulary of the backend API, shared by the server and the client
// SDK. Each code has a stable name and number (what the game matches on, e.g.
// 1119 "device already linked", 1014 "no linked device") and an HTTP status.
// On the wire: {"error":{"code":"InsufficientFunds","number":1059,"message":"..."}}.
// The server throws ApiError from deep inside a transaction, which rolls it back.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cloud {

enum class ErrorCode {
  InvalidRequest,
  InvalidJson,
  BodyTooLarge,
  UnknownRoute,
  MethodNotAllowed,
  NotAuthenticated,
  SessionExpired,
  NotPermitted,
  AccountNotFound,
  InvalidCredential,
  InvalidDisplayName,
  InvalidKey,
  ValueTooLarge,
  TooManyKeys,
  CurrencyNotFound,
  InsufficientFunds,
  AmountOutOfRange,
  ClientGrantsDisabled,
  ChangeIdReused,
  CatalogNotFound,
  ItemNotFound,
  WrongPrice,
  PurchaseIdReused,
  ItemInstanceNotFound,
  ItemNotConsumable,
  NoRemainingUses,
  StatisticNotFound,
  StatisticVersionClosed,
  IdentityAlreadyLinked,
  AccountNotLinked,
  LastIdentity,
  TooManyRequests,
  SupportMailboxFull,
  StakeMismatch,       // a stake other than the one the match was opened with
  MatchClosed,         // staking into a match that has begun or ended
  NotStaked,           // a report or a status from a player without a stake in the match
  TooManyOpenMatches,  // stakes in more unsettled matches than an account may hold
  ReportChanged,       // a second report that says something else
  DeviceIdentityTaken,   // a device identity that signs in another account
  IdentityIsOnlySignIn,  // the other account's only way in; switch to it instead
  SessionRevoked,        // the account moved to another device
  ReadOnlyKey,
  NotForSale,          // listed without a price: granted by the game, never bought
  NotAPack,            // opened an item that holds no partners
  RewardNotReady,      // a claim inside its wait
  RewardTokenInvalid,  // forged, expired or another player's reward token
  RewardTokenUsed,
  RewardLimitReached,  // a daily cap or the pace of wins
  CupNotFound,
  CupTooFast,          // a cup finished sooner than its matches can be played
  ServiceUnavailable,
  Internal,
  NetworkError,  // client side only: no answer from the service
};

class ApiError : public std::runtime_error {
 public:
  ApiError(ErrorCode code, std::string message)
      : std::runtime_error(message), code_(code), message_(std::move(message)) {}

  ErrorCode Code() const { return code_; }
  const std::string& Message() const { return message_; }

  static std::string_view Name(ErrorCode code);
  static int Number(ErrorCode code);
  static int HttpStatus(ErrorCode code);
  static std::optional<ErrorCode> FromName(std::string_view name);

 private:
  ErrorCode code_;
  std::string message_;
};

}  // namespace cloud
