/*
 * Checks that references to destroyed engine objects are told apart from ones that were never set,
 * and that a list can be cleared of both.
 */
#include "game/util/ListExtensions.h"

#include <gtest/gtest.h>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"

namespace truco {
namespace {

TEST(ListExtensionsTest, DestroyedScreenObjectsAreSeenAndRemoved) {
  engine::Engine engine;
  auto* kept = engine::Object::Create("kept");
  auto* gone = engine::Object::Create("gone");
  std::vector<engine::Ref<engine::Object>> list{kept, gone, nullptr, kept};
  engine::Object::Destroy(gone);
  // A frame is stepped so that the destruction is carried through before the list is examined.
  engine.Step(1.0 / 60);

  EXPECT_TRUE(ListExtensions::IsDestroyed(list[1]));
  EXPECT_FALSE(ListExtensions::IsDestroyed(list[0]));
  EXPECT_FALSE(ListExtensions::IsDestroyed(list[2]));  // never held anything
  // Both the destroyed and the empty entry go, while order and duplicates stay: four entries
  // become two, both pointing to the kept object.
  ListExtensions::RemoveAllNull(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].get(), kept);
  EXPECT_EQ(list[1].get(), kept);
}

}  // namespace
}  // namespace truco
