#pragma once
// Puts one catalog item into an account's inventory inside the caller's
// transaction: items with uses stack on one instance per item id, others
// get an instance of their own. Shared by purchases and server grants.

#include <cstdint>
#include <string>

#include "platform/cloud/db/Database.h"
#include "platform/cloud/server/BackendStore.h"

namespace cloud {

class InventoryGrant {
 public:
  // The instance as it stands afterwards.
  static ItemInstance Add(SqlSession& s, const std::string& playerId, const CatalogItem& item, std::int64_t now);
};

}  // namespace cloud
