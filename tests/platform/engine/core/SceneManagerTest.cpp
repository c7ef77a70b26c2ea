/*
 * Tests how scenes are registered, loaded and swapped. A definition holds a name, a function that
 * creates the scene's objects, and optional preparation steps that a background load works through
 * before the swap. The tests request a load, step the engine, and look for a root object by name
 * to tell which scene is up. The preparation steps raise the fixture's counters, which show how
 * far a load has come.
 */
#include "platform/engine/core/SceneManager.h"

#include <gtest/gtest.h>

#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Time.h"

namespace engine {
namespace {

class SceneManagerTest : public ::testing::Test {
 protected:
  SceneManagerTest() {
    // Registration order sets the build index, so First is 0 and Heavy is 1; the tests rely on
    // both numbers.
    engine.scenes().RegisterScene("First", [](Scene&) { Object::Create("first-root"); });
    // Steps that return nothing count as done after one call, so a full preparation leaves
    // `prepared` at 3.
    engine.scenes().RegisterScene(SceneDefinition{
        "Heavy", [](Scene&) { Object::Create("heavy-root"); },
        {[this] { prepared++; }, [this] { prepared++; }, [this] { prepared++; }}});
    // A step whose work is elsewhere: done the fourth time it is asked.
    engine.scenes().RegisterScene(SceneDefinition{
        "Drawn", [](Scene&) { Object::Create("drawn-root"); },
        {[this] { return ++asked >= 4; }, [this] { prepared++; }}});
  }
  Engine engine;
  int prepared = 0;
  int asked = 0;
  // Searches root objects alone and returns null if none has the name, which is how the tests see
  // that a scene is not up.
  Object* Find(const std::string& name) {
    for (Object* o : AllRootObjects())
      if (o->name() == name) return o;
    return nullptr;
  }
};

TEST_F(SceneManagerTest, LoadsByNameOrPlaceAtTheEndOfTheFrameKeepingPersistentObjects) {
  EXPECT_TRUE(engine.scenes().LoadScene(0));
  EXPECT_EQ(Find("first-root"), nullptr);
  engine.Step(0.1);
  ASSERT_NE(Find("first-root"), nullptr);
  Object::Create("keeper")->DontDestroyOnLoad();
  // A Ref, because the swap below destroys this object and a raw pointer could not be checked
  // afterwards.
  Ref<Object> first(Find("first-root"));
  engine.StepFor(1);
  EXPECT_NEAR(Time::timeSinceLevelLoad(), 1.0, 1e-4);
  EXPECT_TRUE(engine.scenes().LoadScene("Heavy"));
  engine.Step(0.1);
  EXPECT_FALSE(first);
  EXPECT_NE(Find("heavy-root"), nullptr);
  EXPECT_NE(Find("keeper"), nullptr);
  EXPECT_EQ(engine.scenes().GetActiveScene()->name(), "Heavy");
  EXPECT_EQ(engine.scenes().GetActiveScene()->buildIndex(), 1);
  // The time since the level loaded starts again with the new scene.
  EXPECT_NEAR(Time::timeSinceLevelLoad(), 0, 1e-6);
}

TEST_F(SceneManagerTest, UnknownScreensAreRefusedWithALogLine) {
  LogCapture capture;
  EXPECT_FALSE(engine.scenes().LoadScene("Nowhere"));
  EXPECT_FALSE(engine.scenes().LoadScene(7));
  EXPECT_EQ(engine.scenes().LoadSceneAsync("Nowhere"), nullptr);
  EXPECT_TRUE(capture.Contains("Nowhere"));
}

TEST_F(SceneManagerTest, BackgroundLoadReportsRisingProgressAndWaitsForActivation) {
  engine.scenes().LoadScene("First");
  engine.Step(0.1);
  auto op = engine.scenes().LoadSceneAsync("Heavy");
  // Set before the first Step, so the load can't activate the scene as soon as its steps are done.
  op->allowSceneActivation = false;
  float last = -1;
  // Six frames are more than the three steps need, so the last ones check that progress holds and
  // does not fall while activation is withheld.
  for (int i = 0; i < 6; ++i) {
    engine.Step(0.1);
    EXPECT_GE(op->progress(), last);
    last = op->progress();
    EXPECT_NE(Find("first-root"), nullptr) << "the old screen runs while loading";
  }
  EXPECT_EQ(prepared, 3);
  // Preparation covers progress up to 0.9; the rest comes with activation.
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  op->allowSceneActivation = true;
  engine.Step(0.1);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1);
  EXPECT_NE(Find("heavy-root"), nullptr);
  EXPECT_EQ(Find("first-root"), nullptr);
}

TEST_F(SceneManagerTest, AStepNotDoneIsAskedAgainEachFrameOrWaitedForOnAVirtualClock) {
  engine.scenes().LoadScene("First");
  engine.Step(0.1);
  EXPECT_TRUE(engine.scenes().waitForPreparation) << "set from the engine's virtual clock";
  // A window's frames go on: the step is asked once a frame and the load holds.
  engine.scenes().waitForPreparation = false;
  auto op = engine.scenes().LoadSceneAsync("Drawn");
  // The step returns false until its fourth call, so for three frames it is asked once and
  // progress stays at 0.
  for (int frame = 1; frame <= 3; ++frame) {
    engine.Step(0.1);
    EXPECT_EQ(asked, frame);
    EXPECT_FLOAT_EQ(op->progress(), 0);
    EXPECT_NE(Find("first-root"), nullptr);
  }
  engine.Step(0.1);
  EXPECT_EQ(asked, 4);
  // One of two steps is done, which is half of the 0.9 that preparation covers.
  EXPECT_FLOAT_EQ(op->progress(), 0.45f);
  EXPECT_EQ(prepared, 0) << "one step a frame";
  // Two more frames are enough for the second step and the activation.
  engine.Step(0.1);
  engine.Step(0.1);
  EXPECT_TRUE(op->isDone());
  EXPECT_NE(Find("drawn-root"), nullptr);
  // On a virtual clock (tests, headless runs) it is waited for within the
  // frame, so a load takes the same frames on any machine.
  engine.scenes().waitForPreparation = true;
  // Starts the count again, so that the same step needs four calls once more; all four must now
  // fall within one Step.
  asked = 0;
  engine.scenes().LoadSceneAsync("Drawn");
  engine.Step(0.1);
  EXPECT_EQ(asked, 4);
}

}  // namespace
}  // namespace engine
