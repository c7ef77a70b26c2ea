/*
 * Checks how three picture holders answer an index or build a list: partner portraits give null
 * outside their range, bot pictures are joined once, and shop pictures fall back to a default.
 * Each test makes its own engine and component and fills the public lists by hand before asking.
 */
#include "game/economy/ImagesParceiros.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/economy/ImagesHumanBot.h"
#include "game/economy/ImagesManager.h"
#include "platform/engine/core/Engine.h"

namespace truco {
namespace {

// The name is what the tests compare; the size of 2 by 2 plays no part.
engine::SpritePtr Picture(const std::string& name) { return std::make_shared<engine::Sprite>(name, 2, 2); }

TEST(ImagesTest, PortraitsByPartnerIndex) {
  engine::Engine engine;
  auto* images = engine::Object::Create("Images")->AddComponent<ImagesParceiros>();
  images->perfilImages = {Picture("p1"), Picture("p2"), Picture("p3")};
  ASSERT_EQ(ImagesParceiros::instance(), images);
  EXPECT_EQ(images->GetImage(0)->name(), "p1");
  EXPECT_EQ(images->GetImage(2)->name(), "p3");
  EXPECT_EQ(images->GetImage(3), nullptr);  // index equal to the count
  EXPECT_EQ(images->GetImage(-1), nullptr);
}

TEST(ImagesTest, HumanBotsAreMenThenWomenAndKept) {
  engine::Engine engine;
  auto* bots = engine::Object::Create("Bots")->AddComponent<ImagesHumanBot>();
  bots->humanBotPicsMan = {Picture("Carlos"), Picture("Renato")};
  bots->humanBotPicsWomen = {Picture("Juliana")};
  ASSERT_EQ(ImagesHumanBot::instance(), bots);
  const auto& all = bots->GetHumanBots();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->name(), "Carlos");
  EXPECT_EQ(all[2]->name(), "Juliana");
  // The joined list is built at the first call and kept, so Paula, added afterwards, is not in it
  // and the size stays 3.
  bots->humanBotPicsWomen.push_back(Picture("Paula"));
  EXPECT_EQ(bots->GetHumanBots().size(), 3u);
}

TEST(ImagesTest, ShopPicturesFallBackToTheTraditionalPack) {
  engine::Engine engine;
  auto* manager = engine::Object::Create("Images")->AddComponent<ImagesManager>();
  EXPECT_EQ(manager->GetInappSprite(5), nullptr);
  // The order counts: the fallback is the fifth picture, index 4, and the legendary constant must
  // land on index 7. With the list still empty there is no fallback either, hence the null above.
  for (const char* name : {"a", "b", "c", "d", "tradiciona01", "especial01", "ultimate01", "legendary01"})
    manager->sprInapps.push_back(Picture(name));
  EXPECT_EQ(manager->GetInappSprite(ImagesManager::kInappLegendary)->name(), "legendary01");
  EXPECT_EQ(manager->GetInappSprite(99)->name(), "tradiciona01");
  EXPECT_EQ(manager->GetInappSprite(-3)->name(), "tradiciona01");
}

}  // namespace
}  // namespace truco
