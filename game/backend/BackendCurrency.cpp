#include "game/backend/BackendCurrency.h"

#include "game/backend/BackendManager.h"
#include "game/util/Logg.h"
#include "platform/cloud/client/BackendClient.h"

namespace truco {
namespace {

void Change(int amount, const std::string& currency, std::function<void()> onsucceed) {
  if (amount == 0 || !BackendManager::IsLoggedIn()) return;
  cloud::BackendClient* client = BackendManager::Client();
  auto done = [onsucceed](std::int64_t) { if (onsucceed) onsucceed(); };
  auto failed = [amount, currency](const cloud::ServiceError& e) {
    Logg::LogWarn(BackendCurrency::Tag, "ChangeCurrency failed amount=" + std::to_string(amount) + " currency=" +
                                            currency + " error=" + e.Report());
  };
  if (amount > 0) {
    client->AddCurrency(currency, amount, "game", done, failed);
  } else {
    client->SubtractCurrency(currency, -static_cast<std::int64_t>(amount), "game", done, failed);
  }
}

}  // namespace

void BackendCurrency::AddCurrency(int amount, const std::string& currency, std::function<void()> onsucceed) {
  Change(amount, currency, std::move(onsucceed));
}

void BackendCurrency::SubtractCurrency(int amount, const std::string& currency, std::function<void()> onsucceed) {
  Change(-amount, currency, std::move(onsucceed));
}

}  // namespace truco
