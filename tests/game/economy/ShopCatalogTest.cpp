/*
 * Checks what the shop answers when an item is missing or priced at zero, and that the server's
 * seed gives each partner the rarity the game gives it. The catalog is a static list shared by the
 * whole process, so the first test empties it both before and after use.
 */
#include "game/economy/PurchaseManager.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/economy/Itens.h"

namespace truco {
namespace {

TEST(ShopCatalog, AMissingCatalogReadsAsItemAndZeroAndNeverBuys) {
  PurchaseManager::Catalog.clear();
  EXPECT_EQ(PurchaseManager::GetTitle("tradiciona01"), "Item");
  EXPECT_EQ(PurchaseManager::GetPrice("tradiciona01", ""), 0);
  EXPECT_EQ(PurchaseManager::GetCurrency("tradiciona01"), "GO");
  std::string refused;
  bool bought = false;
  PurchaseManager::PurchaseBackend("tradiciona01", [&] { bought = true; }, [&](const std::string& e) { refused = e; });
  EXPECT_FALSE(bought);
  EXPECT_EQ(refused, "Este item não está à venda.");

  PurchaseManager::Catalog = {{"tradiciona01", "Pacote Tradicional", "", {{"GO", 500}}, 1},
                              {"packworldcup", "Pacote da Copa", "", {{"GO", 0}}, 1}};
  EXPECT_EQ(PurchaseManager::GetPrice("tradiciona01", ""), 500);
  // A currency the item has no price in reads as 0, not as an error.
  EXPECT_EQ(PurchaseManager::GetPrice("tradiciona01", "XX"), 0);
  EXPECT_EQ(PurchaseManager::GetCurrency("nosuch"), "GO");
  // Cleared so that the message checked below can't be left over from the first refusal.
  refused.clear();
  // An item that is listed at price 0 is refused with the same words as one that is not listed.
  PurchaseManager::PurchaseBackend("packworldcup", [&] { bought = true; }, [&](const std::string& e) { refused = e; });
  EXPECT_FALSE(bought);
  EXPECT_EQ(refused, "Este item não está à venda.");
  PurchaseManager::Catalog.clear();
}

// The server draws partners by the rarities of its seed: they must be the game's.
TEST(ShopCatalog, TheServersPartnerRaritiesAreTheGames) {
  const char* source = std::getenv("TRUCO_SOURCE_DIR");
  // Without the variable the path starts at the working directory.
  std::ifstream in(std::string(source ? source : ".") + "/assets/backend/seed.json");
  std::stringstream text;
  text << in.rdbuf();
  const boost::json::value seed = boost::json::parse(text.str());
  const std::string rarities(seed.at("partners").at("rarities").as_string());
  // One digit per partner, and the length is asserted before the loop indexes by it. Partner 1 is
  // at place 0, where a '2' would mean rarity 2.
  ASSERT_EQ(rarities.size(), static_cast<size_t>(Itens::kCount));
  for (int id = 1; id <= Itens::kCount; ++id) {
    EXPECT_EQ(rarities[static_cast<size_t>(id - 1)] - '0', Itens::GetPcoDefinition(id).rarity) << "partner " << id;
  }
}

}  // namespace
}  // namespace truco
