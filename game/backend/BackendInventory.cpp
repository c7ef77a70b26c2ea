/*
 * Keeps a local copy of the account's items and turns it into the device's pack counts. A fetch
 * replaces the copy and rewrites every pack count; purchases and consumes then patch single
 * entries when their answers arrive. Consuming runs in three steps: find the instance, spend a use
 * on the backend, and only then lower the device's count. The copy is static and shared by all
 * these calls, so it may change between a request and its answer.
 */
#include "game/backend/BackendInventory.h"

#include <algorithm>

#include "game/backend/ServiceErrorText.h"
#include "game/backend/BackendManager.h"
#include "game/state/Prefs.h"
#include "game/util/Logg.h"
#include "platform/cloud/client/BackendClient.h"

namespace truco {

// Ties each pack's name on the device to its item id on the backend. Both directions use this
// table: a fetch writes counts by name, a consume looks the name up by id.
const std::vector<BackendInventory::Pack>& BackendInventory::Packs() {
  static const std::vector<Pack> packs{{"packnormal", "tradiciona01"},
                                       {"packspecial", "especial01"},
                                       {"packultimate", "ultimate01"},
                                       {"packlegendary", "legendary01"},
                                       {"packworldcup", "packworldcup"}};
  return packs;
}

std::optional<std::string> BackendInventory::PackNameOf(const std::string& itemId) {
  for (const Pack& p : Packs()) {
    if (itemId == p.itemId) return std::string(p.packName);
  }
  return std::nullopt;
}

// Reads the first instance with this id and does not add up several. An item that is absent, or
// has no use count, gives 0.
int BackendInventory::CountItems(const std::vector<cloud::ItemInstanceData>& userInventoryResult,
                                 const std::string& itemId) {
  for (const auto& item : userInventoryResult) {
    if (item.itemId == itemId) return static_cast<int>(item.remainingUses.value_or(0));
  }
  return 0;
}

// Signed out or on a failed request, the copy and the counts stay as they were and neither
// callback runs.
void BackendInventory::RetrieveInventory(std::function<void()> onsucceed) {
  if (!BackendManager::IsLoggedIn()) {
    Logg::LogWarn(Tag, "RetrieveInventory failed client not logged in");
    return;
  }
  BackendManager::Client()->GetInventory(
      [onsucceed](const cloud::InventoryResult& result) {
        inventory = result.items;
        for (const auto& item : inventory) {
          Logg::LogInfo(Tag, "itemid=" + item.itemId + " reamainingUses=" +
                                 (item.remainingUses ? std::to_string(*item.remainingUses) : std::string("null")));
        }
        // Goes over the pack table and not over the items received, so a pack no longer in the
        // inventory is set to 0 instead of keeping its old count.
        for (const Pack& p : Packs()) {
          Prefs::SetCurrencyAmount(p.packName, static_cast<float>(CountItems(inventory, p.itemId)));
        }
        // Called after the counts are written, so whoever redraws here reads the new ones.
        if (onInventoryRefreshed) onInventoryRefreshed();
        if (onsucceed) onsucceed();
      },
      [](const cloud::ServiceError& e) { Logg::LogError(Tag, "GetUserInventory failed error=" + e.Report()); });
}

// Signed out, nothing is sent and neither callback runs. The price is passed along with the
// request, and the pack counts in Prefs are not touched here.
void BackendInventory::PurchaseItem(const std::string& itemId, int price, const std::string& currency,
                                    std::function<void()> onsucceed,
                                    std::function<void(const std::string&)> onfailed) {
  if (!BackendManager::IsLoggedIn()) return;
  BackendManager::Client()->PurchaseItem(
      CatalogName, itemId, currency, price, "",
      [onsucceed](const cloud::PurchaseData& purchase) {
        // Runs before the granted items are merged, so the callback still sees the inventory as it
        // was before the purchase.
        if (onsucceed) onsucceed();
        // Uses stack on one instance per item id on the service.
        for (const auto& granted : purchase.items) {
          auto it = std::find_if(inventory.begin(), inventory.end(),
                                 [&](const cloud::ItemInstanceData& i) { return i.itemId == granted.itemId; });
          if (it != inventory.end()) {
            // The answer's count replaces the old one and is not added to it: an entry at 2 whose
            // grant says 3 ends at 3, not 5.
            it->remainingUses = granted.remainingUses;
          } else {
            inventory.push_back(granted);
          }
        }
      },
      [itemId, onfailed](const cloud::ServiceError& e) {
        Logg::LogError(Tag, "PurchaseItem failed itemid=" + itemId + " error=" + e.Report());
        if (onfailed) onfailed(ServiceErrorText::Of(e));
      });
}

// Finds the instance id the backend needs from the local copy, so an item that was never fetched
// or bought in this run is not found.
void BackendInventory::ConsumeItem(const std::string& itemId) {
  auto it = std::find_if(inventory.begin(), inventory.end(),
                         [&](const cloud::ItemInstanceData& i) { return i.itemId == itemId; });
  if (it == inventory.end()) {
    Logg::LogWarn(Tag, "item not found itemid=" + itemId);
    return;
  }
  // Only a known count of 0 stops here. An entry without a count goes on, and the backend decides.
  if (it->remainingUses && *it->remainingUses == 0) {
    Logg::LogWarn(Tag, "No more uses");
    return;
  }
  ConsumeItemById(itemId, it->instanceId);
}

void BackendInventory::ConsumeItemById(const std::string& itemId, const std::string& itemInstanceId) {
  if (!BackendManager::IsLoggedIn()) {
    Logg::LogWarn(Tag, "ConsumeItemById failed client not logged in");
    return;
  }
  BackendManager::Client()->ConsumeItem(
      itemInstanceId, 1,
      [itemId, itemInstanceId](const cloud::ConsumeData& result) {
        // Looked up again by instance id when the answer comes, because a fetch or purchase in
        // between may have rebuilt the vector and made any earlier iterator invalid.
        auto it = std::find_if(inventory.begin(), inventory.end(),
                               [&](const cloud::ItemInstanceData& i) { return i.instanceId == itemInstanceId; });
        if (it != inventory.end()) {
          it->remainingUses = result.remainingUses;
          // A used-up instance leaves the copy. Erasing ends the iterator's validity, so this has
          // to be the last use of it.
          if (result.remainingUses == 0) inventory.erase(it);
        }
        Logg::LogInfo(Tag, "ConsumeItem itemid=" + itemId + " itemInstanceId=" + itemInstanceId +
                               " RemaingingUses=" + std::to_string(result.remainingUses));
        // Runs even if the instance has gone from the copy, since the backend has already spent
        // the use.
        DoConsumeItem(itemId);
      },
      [](const cloud::ServiceError& e) { Logg::LogError(Tag, "ConsumeItem failed error=" + e.Report()); });
}

// Applies the effect on the device. Called directly, it spends nothing on the backend. Packs are
// the only items with an effect here; any other id is logged and changes nothing.
void BackendInventory::DoConsumeItem(const std::string& itemId) {
  const std::optional<std::string> pack = PackNameOf(itemId);
  if (!pack) {
    Logg::LogError(Tag, "ConsumeItemById failed idtem=" + itemId);
    return;
  }
  Prefs::ExpendCurrencyAmount(*pack, 1);
}

}  // namespace truco
