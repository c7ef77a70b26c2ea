/*
 * Holds the shop's catalog and buys items with coins. RefreshIAPItems fills the shared Catalog,
 * and the title, price and currency getters all search it through Find, answering with defaults
 * while it is empty. PurchaseBackend takes its price from there too, so a refresh has to succeed
 * before anything can be bought. A completed purchase stores the balance from the answer, then
 * fetches the inventory.
 */
#include "game/economy/PurchaseManager.h"

#include <algorithm>

#include "game/backend/ServiceErrorText.h"
#include "game/backend/BackendInventory.h"
#include "game/backend/BackendManager.h"
#include "game/state/Prefs.h"
#include "game/util/Logg.h"
#include "platform/cloud/client/BackendClient.h"

namespace truco {
namespace {

// The pointer leads into Catalog and dies when a refresh replaces the list, so use it at once and
// don't keep it.
const cloud::CatalogItemData* Find(const std::string& item) {
  if (PurchaseManager::Catalog.empty()) {
    Logg::LogWarn(PurchaseManager::Tag, "InappController.GetPrice failed catalog not initialized item=" + item);
    return nullptr;
  }
  auto it = std::find_if(PurchaseManager::Catalog.begin(), PurchaseManager::Catalog.end(),
                         [&](const cloud::CatalogItemData& i) { return i.itemId == item; });
  if (it == PurchaseManager::Catalog.end()) {
    Logg::LogWarn(PurchaseManager::Tag, "InappController.GetPrice failed catalog item not found=" + item);
    return nullptr;
  }
  return &*it;
}

}  // namespace

// onsucceed runs only after the new catalog is in place; without a login, or on an error, it is
// not called and the old catalog stays.
void PurchaseManager::RefreshIAPItems(std::function<void()> onsucceed) {
  if (!BackendManager::IsLoggedIn()) {
    Logg::LogWarn(Tag, "RefreshIAPItems failed not logged in");
    return;
  }
  BackendManager::Client()->GetCatalog(
      CatalogName,
      [onsucceed](const std::vector<cloud::CatalogItemData>& items) {
        Catalog = items;
        if (onsucceed) onsucceed();
      },
      [](const cloud::ServiceError& e) { Logg::LogError(Tag, "RefreshIAPItems failed error=" + e.Report()); });
}

std::string PurchaseManager::GetTitle(const std::string& item) {
  const cloud::CatalogItemData* found = Find(item);
  return found ? found->displayName : "Item";
}

std::string PurchaseManager::GetDescription(const std::string& item) {
  const cloud::CatalogItemData* found = Find(item);
  return found ? found->description : "Item";
}

int PurchaseManager::GetPrice(const std::string& item, const std::string& currency) {
  const cloud::CatalogItemData* found = Find(item);
  if (!found) return 0;
  if (found->prices.empty()) return 0;
  // Without a currency the first listed price decides: for prices GO 50 and another code 3, an
  // empty currency returns 50.
  const std::string code = currency.empty() ? found->prices.front().first : currency;
  for (const auto& [c, amount] : found->prices) {
    if (c == code) return static_cast<int>(amount);
  }
  Logg::LogWarn(Tag, "InappController.GetPrice failed catalog item not found curency=" + code + " item=" + item);
  return 0;
}

std::string PurchaseManager::GetCurrency(const std::string& item) {
  const cloud::CatalogItemData* found = Find(item);
  if (!found || found->prices.empty()) return Coins;
  return found->prices.front().first;
}

// Stores the balance as an absolute amount, not a difference, and before UpdateCoins, so a
// listener reading Prefs sees the new value.
void PurchaseManager::ApplyBalance(std::int64_t balance) {
  Prefs::SetCreditos(static_cast<int>(balance));
  if (UpdateCoins) UpdateCoins();
}

void PurchaseManager::PurchaseBackend(const std::string& idItem, std::function<void()> onsucceed,
                                      std::function<void(const std::string&)> onfailed) {
  Logg::LogInfo(Tag, "PurchaseItem item=" + idItem);
  const int price = GetPrice(idItem, Coins);
  // A missing catalog reads as 0: nothing is bought at a price nobody set.
  if (price <= 0) {
    if (onfailed) onfailed("Este item não está à venda.");
    return;
  }
  // Checked after the price, so a signed-out player with no catalog loaded reads that the item is
  // not for sale.
  if (!BackendManager::IsLoggedIn()) {
    if (onfailed) onfailed("Entre na sua conta para comprar.");
    return;
  }
  // The price the player was shown travels with the request; a WrongPrice answer becomes the text
  // asking to open the shop again.
  BackendManager::Client()->PurchaseItem(
      CatalogName, idItem, Coins, price, "",
      [idItem, onsucceed](const cloud::PurchaseData& purchase) {
        Logg::LogInfo(Tag, "PurchaseItem succeeded item=" + idItem);
        ApplyBalance(purchase.balance);
        // onsucceed is handed on to the inventory retrieval, not called here, so the coins are
        // updated before it can run.
        BackendInventory::RetrieveInventory(onsucceed);
      },
      [idItem, onfailed](const cloud::ServiceError& e) {
        Logg::LogError(Tag, "PurchaseItem failed item=" + idItem + " error=" + e.Report());
        if (onfailed) onfailed(ServiceErrorText::Of(e));
      });
}

}  // namespace truco
