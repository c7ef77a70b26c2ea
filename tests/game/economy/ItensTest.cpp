/*
 * Compares the whole partner catalog, ids 1 to 130, with a second copy of its rules kept here.
 * Rarity picks the usual bonus, a few ids depart from it, and the description must end with the
 * same bonus in words. A deliberate change to the catalog therefore has to be made in these tables
 * too.
 */
#include "game/economy/Itens.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace truco {
namespace {

// The catalog's binding values, written out here independently of its table.
struct Span {
  int from, to;
};

// Both ends of a span count: {1, 15} gives fifteen ids, and {59, 59} just one. Overlapping spans
// would merge silently, which the size check against kRarityCount would reveal.
std::set<int> Ids(std::initializer_list<Span> spans) {
  std::set<int> ids;
  for (auto [from, to] : spans)
    for (int id = from; id <= to; ++id) ids.insert(id);
  return ids;
}

// The place in the array is the rarity, 0 to 3, and each id belongs to exactly one set.
const std::set<int> kRarity[4] = {
    Ids({{1, 15}, {51, 53}, {55, 56}, {59, 59}, {61, 63}, {65, 65}, {69, 69}, {73, 74}, {86, 87},
         {101, 106}, {108, 111}}),
    Ids({{16, 27}, {30, 35}, {54, 54}, {57, 58}, {60, 60}, {64, 64}, {67, 67}, {71, 72}, {77, 78},
         {80, 81}, {83, 83}, {94, 96}, {98, 98}, {100, 100}, {113, 118}, {126, 126}}),
    Ids({{28, 29}, {36, 43}, {66, 66}, {68, 68}, {70, 70}, {79, 79}, {82, 82}, {84, 85}, {90, 91},
         {93, 93}, {99, 99}, {107, 107}, {112, 112}, {119, 119}, {121, 121}, {123, 123}, {127, 128}}),
    Ids({{44, 50}, {75, 76}, {88, 89}, {92, 92}, {97, 97}, {120, 120}, {122, 122}, {124, 125}, {129, 130}}),
};
// The four counts add up to 130, the size of the catalog.
const size_t kRarityCount[4] = {40, 43, 28, 19};
const std::set<int> kFemale =
    Ids({{3, 4}, {6, 6}, {20, 24}, {26, 26}, {28, 28}, {43, 44}, {55, 55}, {62, 62}, {71, 71}, {74, 75},
         {84, 85}, {95, 95}, {100, 100}, {129, 129}});
const int kRarityBonus[4] = {0, 10, 15, 30};

// The exceptions come before the table. Id 79 has rarity 2, which would give 15, but gets 10; id
// 81 has rarity 1, which would give 10, but gets 15. Id 107 lies between the two cup ranges and
// follows its rarity.
int ExpectedBonus(int id, int rarity) {
  if (id == 79 || id == 119) return 10;
  if (id == 81 || id == 95) return 15;
  if ((id >= 101 && id <= 106) || (id >= 108 && id <= 110)) return 10;
  return kRarityBonus[rarity];
}

TEST(ItensTest, RarityGenderAndBonusFollowTheTables) {
  size_t counted[4] = {};
  for (int id = 1; id <= 130; ++id) {
    const auto& def = Itens::GetPcoDefinition(id);
    ASSERT_EQ(def.itemId, id);
    // The range is asserted, not just expected, because rarity is used as an index right after.
    ASSERT_GE(def.rarity, 0);
    ASSERT_LE(def.rarity, 3);
    counted[def.rarity]++;
    EXPECT_TRUE(kRarity[def.rarity].count(id)) << "id " << id << " rarity " << def.rarity;
    EXPECT_EQ(def.gender, kFemale.count(id) ? 2 : 1) << "id " << id;
    EXPECT_EQ(def.bonus, ExpectedBonus(id, def.rarity)) << "id " << id;
  }
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(counted[r], kRarityCount[r]) << "rarity " << r;
    EXPECT_EQ(kRarity[r].size(), kRarityCount[r]) << "rarity " << r;
  }
}

TEST(ItensTest, DescriptionsMatchTheBonus) {
  for (int id = 1; id <= 130; ++id) {
    const auto& def = Itens::GetPcoDefinition(id);
    if (def.rarity == 0) {
      // Cup players 101-106 and 108-110 pay 10 all the same.
      EXPECT_EQ(def.desc, "Sem bônus") << "id " << id;
      continue;
    }
    // A bonus of 10 is worded without the last word: "+10% de experiência." against "+15% de
    // experiência bônus."
    const std::string text =
        def.bonus == 10 ? "+10% de experiência." : "+" + std::to_string(def.bonus) + "% de experiência bônus.";
    // Must stop the test when the description is too short, as the unsigned subtraction below
    // would wrap round.
    ASSERT_GE(def.desc.size(), text.size()) << "id " << id;
    EXPECT_EQ(def.desc.substr(def.desc.size() - text.size()), text) << "id " << id;
    // Any text ahead of the bonus sentence has to stand on a line of its own.
    if (def.desc.size() > text.size()) {
      EXPECT_EQ(def.desc[def.desc.size() - text.size() - 1], '\n') << "id " << id;
    }
  }
  const auto& cupPlayer = Itens::GetPcoDefinition(101);
  EXPECT_EQ(cupPlayer.rarity, 0);
  EXPECT_EQ(cupPlayer.bonus, 10);
  EXPECT_EQ(cupPlayer.desc, "Sem bônus");
}

TEST(ItensTest, NamesAreDistinctAndPresent) {
  std::set<std::string> names;
  for (int id = 1; id <= 130; ++id) {
    const auto& name = Itens::GetPcoDefinition(id).name;
    EXPECT_FALSE(name.empty()) << "id " << id;
    EXPECT_NE(name, "Error");
    EXPECT_TRUE(names.insert(name).second) << "repeated name " << name;
  }
}

TEST(ItensTest, IdsOutsideTheCatalogGiveTheFallback) {
  const ItemDef fallback{0, 0, "Error", 1, "Error", 0};
  // 0 and 131 are the nearest ids outside the catalog; the extreme values catch arithmetic on the
  // id done before the range check.
  for (int id : {0, -1, 131, 1000, INT32_MIN, INT32_MAX}) EXPECT_EQ(Itens::GetPcoDefinition(id), fallback) << id;
}

}  // namespace
}  // namespace truco
