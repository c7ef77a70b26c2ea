/*
 * Checks pack draws against the game's own seed file: which partner ids a pack gives, how often
 * each rarity comes up, and that equal random engines give equal draws. The draws take their
 * randomness from a callback over a locally seeded engine, so the results repeat from run to run.
 * The last test feeds small JSON texts to the seed parser instead.
 */
#include "platform/cloud/server/PackDraw.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <random>

namespace cloud {
namespace {

SeedData GameSeed() {
  const char* source = std::getenv("TRUCO_SOURCE_DIR");
  SeedData seed;
  std::string error;
  EXPECT_TRUE(seed.Load(std::string(source ? source : ".") + "/assets/backend/seed.json", &error)) << error;
  return seed;
}

TEST(PackDraw, EachPackKindDrawsWithinItsRangeAtItsOdds) {
  const SeedData seed = GameSeed();
  struct Case {
    const char* itemId;
    int minId, maxId;
    std::array<double, 4> odds;  // by rarity: chances out of the roll's span
  };
  // The numerators of a row add up to its denominator, 81 + 14 + 5 + 1 = 101; without rarity 0 the
  // rest remain, 14 + 5 + 1 = 20.
  const Case cases[] = {
      {"tradiciona01", 1, 51, {81 / 101.0, 14 / 101.0, 5 / 101.0, 1 / 101.0}},
      {"especial01", 52, 101, {81 / 101.0, 14 / 101.0, 5 / 101.0, 1 / 101.0}},
      {"ultimate01", 1, 101, {0, 14 / 20.0, 5 / 20.0, 1 / 20.0}},
      {"legendary01", 1, 101, {0, 0, 5 / 6.0, 1 / 6.0}},
      {"packworldcup", 102, 130, {71 / 91.0, 14 / 91.0, 5 / 91.0, 1 / 91.0}},
  };
  constexpr int kDraws = 100000;
  for (const Case& c : cases) {
    const PackKind* pack = seed.Pack(c.itemId);
    ASSERT_NE(pack, nullptr) << c.itemId;
    std::mt19937_64 engine(2026);
    PackDraw draw(seed, [&engine] { return engine(); });
    std::array<int, 4> counts{};
    for (int i = 0; i < kDraws; ++i) {
      const int id = draw.Partner(*pack);
      ASSERT_GE(id, c.minId) << c.itemId;
      ASSERT_LE(id, c.maxId) << c.itemId;
      ++counts[static_cast<size_t>(seed.PartnerRarity(id))];
    }
    for (int rarity = 0; rarity < 4; ++rarity) {
      const double p = c.odds[static_cast<size_t>(rarity)];
      // Binomial spread: for p = 0.05, 5000 draws are expected and sigma is about 69, so roughly
      // 346 either way passes. The extra 1 keeps a tolerance when p is 0.
      const double sigma = std::sqrt(kDraws * p * (1 - p));
      EXPECT_NEAR(counts[static_cast<size_t>(rarity)], kDraws * p, 5 * sigma + 1) << c.itemId << " rarity " << rarity;
    }
  }
}

TEST(PackDraw, TheSameSeedDrawsTheSamePartners) {
  const SeedData seed = GameSeed();
  auto sequence = [&] {
    std::mt19937_64 engine(99);
    PackDraw draw(seed, [&engine] { return engine(); });
    std::vector<int> ids;
    for (int i = 0; i < 50; ++i) ids.push_back(draw.Partner(*seed.Pack("ultimate01")));
    return ids;
  };
  EXPECT_EQ(sequence(), sequence());
}

TEST(PackDraw, ASeedWhosePackLacksARarityItsRollGivesIsRefused) {
  SeedData seed;
  std::string error;
  // Ids count from 1, so id 4 holds the only rarity 1 and lies outside the range 1 to 3.
  EXPECT_FALSE(seed.Parse(R"({"partners":{"rarities":"0001"},"packs":[{"itemId":"p","minId":1,"maxId":3,"rollFrom":0}]})",
                          &error));
  EXPECT_NE(error.find("rarity 1"), std::string::npos) << error;
  EXPECT_TRUE(seed.Parse(R"({"partners":{"rarities":"0123"},"packs":[{"itemId":"p","minId":1,"maxId":4,"rollFrom":0}]})",
                         &error)) << error;
}

}  // namespace
}  // namespace cloud
