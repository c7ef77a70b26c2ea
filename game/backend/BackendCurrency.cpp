/*
 * Sends balance changes to the backend and resends those that fail in a passing way. Both public
 * calls reduce to one signed amount in Change, which gives it an id; Send then picks the add or
 * subtract request by the sign and calls itself again from the failure callback.
 */
#include "game/backend/BackendCurrency.h"

#include "game/backend/BackendManager.h"
#include "game/util/Logg.h"
#include "platform/cloud/client/BackendClient.h"

namespace truco {
namespace {

// A change whose answer was lost may have been applied: it is sent again
// with the same id, which the backend applies at most once.
constexpr int kAttempts = 3;

// Other errors are taken as a final answer, which sending again would not alter.
bool WorthRetrying(const cloud::ServiceError& e) {
  return e.code == cloud::ErrorCode::NetworkError || e.code == cloud::ErrorCode::ServiceUnavailable ||
         e.code == cloud::ErrorCode::Internal;
}

void Send(int amount, const std::string& currency, const std::string& changeId, int attempt,
          std::function<void()> onsucceed) {
  // Checked on every attempt, since the player may have signed out while the last answer was
  // awaited; the change is then dropped.
  if (!BackendManager::IsLoggedIn()) return;
  cloud::BackendClient* client = BackendManager::Client();
  auto done = [onsucceed](std::int64_t) { if (onsucceed) onsucceed(); };
  auto failed = [amount, currency, changeId, attempt, onsucceed](const cloud::ServiceError& e) {
    // Attempts count from 0: after 0 and 1 another follows, after 2 the sum is 3 and the failure
    // is logged, so at most three requests go out. The caller is not told of a failure.
    if (WorthRetrying(e) && attempt + 1 < kAttempts) {
      Send(amount, currency, changeId, attempt + 1, onsucceed);
      return;
    }
    Logg::LogWarn(BackendCurrency::Tag, "ChangeCurrency failed amount=" + std::to_string(amount) + " currency=" +
                                            currency + " error=" + e.Report());
  };
  if (amount > 0) {
    client->AddCurrency(currency, amount, "game", changeId, done, failed);
  } else {
    // Widened before the sign is turned, because the lowest int has no positive counterpart in
    // int.
    client->SubtractCurrency(currency, -static_cast<std::int64_t>(amount), "game", changeId, done, failed);
  }
}

void Change(int amount, const std::string& currency, std::function<void()> onsucceed) {
  if (amount == 0 || !BackendManager::IsLoggedIn()) return;
  // The id is made here and not in Send, which would otherwise give each resend a new one.
  Send(amount, currency, cloud::BackendClient::NewRequestId(), 0, std::move(onsucceed));
}

}  // namespace

void BackendCurrency::AddCurrency(int amount, const std::string& currency, std::function<void()> onsucceed) {
  Change(amount, currency, std::move(onsucceed));
}

void BackendCurrency::SubtractCurrency(int amount, const std::string& currency, std::function<void()> onsucceed) {
  Change(-amount, currency, std::move(onsucceed));
}

}  // namespace truco
