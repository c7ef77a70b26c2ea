#pragma once
// The account's items: fetching the inventory into the device's pack counts,
// buying catalog items with a currency, and consuming a use of an item with
// its effect on the device (one unopened pack fewer). `inventory` is the copy
// of the last fetch, kept in step with purchases and consumes as their
// answers arrive. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/client/BackendTypes.h"

namespace truco {

class BackendInventory {
 public:
  static constexpr const char* Tag = "BackendInventory";
  static constexpr const char* CatalogName = "Catalog";

  struct Pack {
    const char* packName;  // the device's count, "INAPP_PURCHASED_" + name
    const char* itemId;
  };
  static const std::vector<Pack>& Packs();
  // Empty when the item is not a pack.
  static std::optional<std::string> PackNameOf(const std::string& itemId);

  static inline std::vector<cloud::ItemInstanceData> inventory;
  // Runs after each fetch has refreshed the pack counts (the menu redraws its
  // portrait frame and online buttons).
  static inline std::function<void()> onInventoryRefreshed;

  static void RetrieveInventory(std::function<void()> onsucceed = nullptr);
  static void PurchaseItem(const std::string& itemId, int price, const std::string& currency,
                           std::function<void()> onsucceed, std::function<void(const std::string&)> onfailed);
  static void ConsumeItem(const std::string& itemId);
  static void ConsumeItemById(const std::string& itemId, const std::string& itemInstanceId);
  static void DoConsumeItem(const std::string& itemId);
  static int CountItems(const std::vector<cloud::ItemInstanceData>& userInventoryResult, const std::string& itemId);
};

}  // namespace truco
