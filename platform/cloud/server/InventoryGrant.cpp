/*
 * Grants an item by topping up a counted instance the account already holds, or else by inserting
 * a new row. Both paths return the resulting instance, so the caller need not read it back.
 */
#include "platform/cloud/server/InventoryGrant.h"

#include "platform/cloud/server/Crypto.h"

namespace cloud {

ItemInstance InventoryGrant::Add(SqlSession& s, const std::string& playerId, const CatalogItem& item,
                                 std::int64_t now) {
  ItemInstance instance;
  instance.itemId = item.itemId;
  SqlResult stack;
  if (item.uses) {
    // The oldest counted instance wins, with the id breaking ties, so the choice is deterministic.
    // A stack of 3 granted 5 more uses returns 8.
    stack = s.Exec("SELECT instance_id FROM inventory WHERE account_id = $1 AND item_id = $2 "
                   "AND remaining_uses IS NOT NULL ORDER BY created_at, instance_id LIMIT 1",
                   {playerId, item.itemId});
  }
  if (!stack.Empty()) {
    instance.instanceId = stack.rows[0].Text(0);
    SqlResult updated = s.Exec(
        "UPDATE inventory SET remaining_uses = remaining_uses + $1 WHERE instance_id = $2 RETURNING remaining_uses",
        {*item.uses, instance.instanceId});
    instance.remainingUses = updated.rows[0].Int(0);
    return instance;
  }
  // Without uses the column stays NULL, which keeps this row out of the stack search above.
  instance.instanceId = Crypto::RandomHex(8);
  instance.remainingUses = item.uses;
  s.ExecLater("INSERT INTO inventory (instance_id, account_id, item_id, remaining_uses, created_at) "
              "VALUES ($1, $2, $3, $4, $5)",
              {instance.instanceId, playerId, item.itemId, item.uses ? SqlValue(*item.uses) : SqlNull(), now});
  return instance;
}

}  // namespace cloud
