/*
 * Exercises the helpers that look up, name, spawn and destroy children and their components, on
 * one small tree. The fixture builds root with children a, b and c, puts deep under b, and gives
 * the five objects a Marker each. Tests compare names, counts and order against that shape, so
 * changing the tree changes most of the expected values.
 */
#include "platform/engine/core/ComponentExtensions.h"

#include <gtest/gtest.h>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/TransformExtensions.h"

namespace engine {
namespace {

struct Marker : Component {};

class ComponentExtensionsTest : public ::testing::Test {
 protected:
  // The member initializers have already run, so the engine, root and its Marker exist here.
  // Children are appended in this order, which makes GetChild(1) b and puts deep beneath it.
  ComponentExtensionsTest() {
    for (const char* name : {"a", "b", "c"}) Object::Create(name, root)->AddComponent<Marker>();
    Object::Create("deep", root->GetChild(1))->AddComponent<Marker>();
  }
  Engine engine;
  Object* root = Object::Create("root");
  Marker* rootMarker = root->AddComponent<Marker>();
};

TEST_F(ComponentExtensionsTest, GetComponentChildRefusesBadIndexesWithTheirMessages) {
  LogCapture capture;
  EXPECT_EQ(GetComponentChild<Marker>(rootMarker, 1), root->GetChild(1)->GetComponent<Marker>());
  EXPECT_EQ(GetComponentChild<Marker>(rootMarker, 3), nullptr);
  EXPECT_EQ(GetComponentChild<Marker>(rootMarker, -1), nullptr);
  EXPECT_EQ(GetComponentChild<Marker>(root, 3), nullptr);
  EXPECT_EQ(GetComponentChild<Marker>(root, -2), nullptr);
  // One line for each refused call, in call order. The component overload's messages start with
  // three underscores, the object overload's do not.
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"___index out of bounds not allowed",
                                                       "___negative index not allowed",
                                                       "index out of bounds not allowed",
                                                       "nagative index not allowed"}));
}

TEST_F(ComponentExtensionsTest, LookupsByNameOrderAndLevel) {
  EXPECT_EQ(GetComponentInChildByName<Marker>(rootMarker, "deep")->gameObject()->name(), "deep");
  EXPECT_EQ(GetComponentsInChildByName<Marker>(rootMarker, "").size(), 5u) << "empty name: all";
  // Three of the five Markers: root's own and the one on deep are left out.
  EXPECT_EQ(GetComponentsInChildrenOnly<Marker>(root).size(), 3u);
  // Breadth first, so c comes before deep although deep hangs under b.
  EXPECT_EQ(ToNameArray(GetChildrenBFS(root)), (std::vector<std::string>{"a", "b", "c", "deep"}));
  // The number counts back from the end, so 1 steps from c to b.
  EXPECT_EQ(GetLastChild(root, 1)->name(), "b");
  EXPECT_EQ(GetPath(root->Find("b/deep")), "root/b/deep");
  EXPECT_EQ(GetPath(root->Find("b/deep"), "root"), "b/deep");
  // Root has no parent, so it is nobody's last child.
  EXPECT_FALSE(IsLastChild(root));
  EXPECT_TRUE(IsLastChild(root->GetChild(2)));
}

TEST_F(ComponentExtensionsTest, SpawnAndDestroyChildren) {
  auto* spawned = SpawnChildComponent<Marker>(root, "", /*firstChild=*/true);
  EXPECT_EQ(spawned->gameObject()->name(), "Marker");
  EXPECT_EQ(root->GetChild(0), spawned->gameObject());
  // A child named c already has a Marker, so that one is returned and nothing is spawned.
  EXPECT_EQ(GetOrSpawnChildComponent<Marker>(root, false, "c"), root->Find("c")->GetComponent<Marker>());
  DestroyChildren(root);
  EXPECT_EQ(root->childCount(), 0);
  engine.Step(0.1);
  // The children left the tree at once, but the objects are gone from the engine's count only
  // after a frame; root alone remains.
  EXPECT_EQ(engine.ObjectCount(), 1u);
}

TEST_F(ComponentExtensionsTest, TagsOnlyCountActiveObjects) {
  root->GetChild(0)->SetTag("Card");
  root->GetChild(2)->SetTag("Card");
  root->GetChild(2)->SetActive(false);
  EXPECT_EQ(GetChildrenByTag(root, "Card").size(), 1u);
  EXPECT_EQ(GetChildByTag(root, "Card"), root->GetChild(0));
}

}  // namespace
}  // namespace engine
