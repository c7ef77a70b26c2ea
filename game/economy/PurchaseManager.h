#pragma once
// The backend catalog as the shop reads it (titles, descriptions, prices by
// currency), loaded after each sign-in, and the shop's purchases with coins.
// Look-ups answer 0, "GO" or "Item" when the catalog or the item is missing,
// and a price of 0 (missing, or an item the server only grants) never leads
// to a purchase. Coins are the server's: after every answer the local
// balance takes the balance the server reports. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "platform/cloud/client/BackendTypes.h"

namespace truco {

class PurchaseManager {
 public:
  static constexpr const char* Tag = "PurchaseManager";
  static constexpr const char* CatalogName = "Catalog";
  static constexpr const char* Coins = "GO";

  static inline std::vector<cloud::CatalogItemData> Catalog;
  // Refreshes the shown coin balance (the menu's or the lobby's).
  static inline std::function<void()> UpdateCoins;

  static void RefreshIAPItems(std::function<void()> onsucceed = nullptr);
  static std::string GetTitle(const std::string& item);
  static std::string GetDescription(const std::string& item);
  // Empty currency: the item's first listed one.
  static int GetPrice(const std::string& item, const std::string& currency = "");
  static std::string GetCurrency(const std::string& item);

  // Buys one item with coins at its catalog price; onfailed gets the text to
  // show after "Error: ". Refused here when the price is 0 or unknown.
  static void PurchaseBackend(const std::string& idItem, std::function<void()> onsucceed,
                              std::function<void(const std::string&)> onfailed);
  // The local balance becomes the server's.
  static void ApplyBalance(std::int64_t balance);
};

}  // namespace truco
