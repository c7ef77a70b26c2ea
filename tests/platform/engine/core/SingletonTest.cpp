/*
 * Drives three kinds of singleton component through scene loads: one found by search, one that
 * persists, and one that persists and creates itself. The fixture registers two empty scenes, and
 * Load switches between them and runs a frame, so the checks see the state after the switch.
 */
#include "platform/engine/core/Singleton.h"

#include <gtest/gtest.h>

#include "platform/engine/core/Engine.h"

namespace engine {
namespace {

struct SceneManagerLike : Singleton<SceneManagerLike> {};
struct Persistent : SingletonPersistance<Persistent> {
  int setups = 0;
  void AwakeSingleton() override { setups++; }
};
struct Auto : SingletonPersistanceAuto<Auto> {
  static inline int setups = 0;
  void AwakeSingleton() override { setups++; }
};

class SingletonTest : public ::testing::Test {
 protected:
  SingletonTest() {
    engine.scenes().RegisterScene("A", [](Scene&) {});
    engine.scenes().RegisterScene("B", [](Scene&) {});
  }
  Engine engine;
  void Load(const char* name) {
    engine.scenes().LoadScene(name);
    engine.Step(0.1);
  }
};

TEST_F(SingletonTest, SceneSingletonIsFoundBySearchAndFoundAgainAfterALoad) {
  Load("A");
  EXPECT_EQ(SceneManagerLike::instance(), nullptr);
  auto* first = Object::Create("s")->AddComponent<SceneManagerLike>();
  // The null answer given just before is not kept: a later call searches again and finds the new
  // component.
  EXPECT_EQ(SceneManagerLike::instance(), first);
  Load("B");
  EXPECT_EQ(SceneManagerLike::instance(), nullptr);
}

TEST_F(SingletonTest, ASecondPersistentInstanceDestroysItselfAndTheFirstStays) {
  Load("A");
  auto* first = Object::Create("first")->AddComponent<Persistent>();
  Load("B");
  Object* secondObject = Object::Create("second");
  auto* second = secondObject->AddComponent<Persistent>();
  EXPECT_EQ(second->setups, 0) << "a copy does nothing else";
  EXPECT_FALSE(secondObject->activeSelf());
  engine.Step(0.1);
  EXPECT_EQ(Persistent::instance(), first);
  EXPECT_EQ(first->setups, 1);
  // Counted after the Step; before it, the copy's object is only checked to be inactive.
  EXPECT_EQ(FindObjectsOfType<Persistent>(true).size(), 1u);
}

TEST_F(SingletonTest, AutoKindIsMadeOnFirstUseNamedAfterItsClassAndSurvivesLoads) {
  Load("A");
  // The counter is static and outlives a test, so it is zeroed before the first instance() call
  // can raise it.
  Auto::setups = 0;
  Auto* made = Auto::instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject()->name(), "Auto");
  EXPECT_EQ(Auto::instance(), made);
  Load("B");
  EXPECT_EQ(Auto::instance(), made);
  Object::Create("placed later")->AddComponent<Auto>();
  engine.Step(0.1);
  EXPECT_EQ(Auto::instance(), made);
  EXPECT_EQ(Auto::setups, 1);
}

}  // namespace
}  // namespace engine
