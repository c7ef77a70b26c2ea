/*
 * Tests the helpers that run a callback after a delay, at the end of a frame, once a condition
 * holds, or repeatedly. The tests hand them an owner component, move time on with Step or StepFor,
 * and then check a counter or a list of callback names. Time is made of the given step lengths and
 * not of a wall clock, so results repeat; expectations are placed a little before and after a
 * deadline to allow for frame size. Deactivating the owner ends its waiting tasks.
 */
#include "platform/engine/core/FrameTasks.h"

#include <gtest/gtest.h>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Time.h"

namespace engine {
namespace {

class Owner : public Component {};

// The engine is declared first, so it exists when the object is created and is destroyed after the
// members below it. `count` captures the fixture and raises `runs`, the usual evidence that a
// callback ran.
class FrameTasksTest : public ::testing::Test {
 protected:
  Engine engine;
  Object* object = Object::Create("owner");
  Owner* me = object->AddComponent<Owner>();
  int runs = 0;
  Action count = [this] { ++runs; };
};

TEST_F(FrameTasksTest, ExecuteInZeroRunsBeforeReturningButNeverOnAnInactiveOwner) {
  ExecuteIn(me, 0, count);
  EXPECT_EQ(runs, 1);
  object->SetActive(false);
  // On an inactive owner both calls are dropped, not postponed: the owner is active again for 2 s
  // afterwards and `runs` is still 1.
  ExecuteIn(me, 0, count);
  ExecuteIn(me, 0.5f, count);
  object->SetActive(true);
  engine.StepFor(2);
  EXPECT_EQ(runs, 1);
}

TEST_F(FrameTasksTest, ExecuteInWaitsGameOrRealTime) {
  ExecuteIn(me, 1, count);
  ExecuteIn(me, 1, count, /*useRealtime=*/true);
  // At half speed, 1.05 s of frames is 0.525 s of game time, so the one-second game delay is still
  // waiting while the real-time one has ended. After 2.1 s of frames, game time stands at 1.05 s
  // and the second callback has run too.
  Time::SetTimeScale(0.5f);
  engine.StepFor(1.05, 0.05);
  EXPECT_EQ(runs, 1) << "only the real-time one";
  engine.StepFor(1.05, 0.05);
  EXPECT_EQ(runs, 2);
}

TEST_F(FrameTasksTest, ExecuteNextFrameRunsAtTheEndOfTheCurrentFrame) {
  ExecuteNextFrame(me, count);
  EXPECT_EQ(runs, 0);
  engine.Step(0.016);
  EXPECT_EQ(runs, 1);
}

TEST_F(FrameTasksTest, ExecuteUntilAlreadyTrueCompletesInTheCall) {
  std::vector<std::string> order;
  // The condition is asked within the call itself, so both callbacks have run by the time it
  // returns, without a Step.
  ExecuteUntil(me, {.check = [] { return true; },
                    .onComplete = [&] { order.push_back("complete"); },
                    .onFinish = [&] { order.push_back("finish"); }});
  EXPECT_EQ(order, (std::vector<std::string>{"complete", "finish"}));
}

TEST_F(FrameTasksTest, ExecuteUntilTimesOutOrWaitsForeverWithoutALimit) {
  std::vector<std::string> order;
  // Gives up after 1 s: nothing has run at 0.9 s, and by 1.2 s the time limit and finish callbacks
  // have, without onComplete.
  ExecuteUntil(me, {.check = [] { return false; },
                    .onComplete = [&] { order.push_back("complete"); },
                    .maxTimer = 1,
                    .onMaxTime = [&] { order.push_back("max"); },
                    .onFinish = [&] { order.push_back("finish"); }});
  bool open = false;
  // With no maxTimer this one is still waiting after 100 s more, and completes in the first frame
  // after `open` turns true.
  ExecuteUntil(me, {.check = [&] { return open; }, .onComplete = count});
  engine.StepFor(0.9, 0.1);
  EXPECT_TRUE(order.empty());
  engine.StepFor(0.3, 0.1);
  EXPECT_EQ(order, (std::vector<std::string>{"max", "finish"}));
  engine.StepFor(100, 0.5);
  EXPECT_EQ(runs, 0);
  open = true;
  engine.Step(0.1);
  EXPECT_EQ(runs, 1);
}

TEST_F(FrameTasksTest, ExecuteEachWithMaxTimeOneAndStepQuarterRunsSixUpdates) {
  std::vector<std::string> order;
  ExecuteEach(me, {.step = 0.25f,
                   .onUpdate = [&] { order.push_back("update"); },
                   .onEnter = [&] { order.push_back("enter"); },
                   .onExit = [&] { order.push_back("exit"); },
                   .onExitMaxTime = [&] { order.push_back("max"); },
                   .maxTime = 1});
  engine.StepFor(5, 0.05);
  std::vector<std::string> expected{"enter"};
  // Six updates, although 1 / 0.25 is 4, so don't derive the count from that division. The 5 s run
  // is far past maxTime, which makes the list complete: enter comes first, and the time limit
  // callback comes before exit.
  for (int i = 0; i < 6; ++i) expected.push_back("update");
  expected.push_back("max");
  expected.push_back("exit");
  EXPECT_EQ(order, expected);
}

TEST_F(FrameTasksTest, ExecuteEachDelayIsRealTimeWhateverTheFlagSays) {
  // Game time stands still at scale 0, so a delay in game time would never end. This one ends
  // between 1.9 s and 2.1 s of frames, and the step of 10 s leaves room for a single update.
  ExecuteEach(me, {.step = 10, .delay = 2, .onUpdate = count, .useRealtime = false});
  Time::SetTimeScale(0);
  engine.StepFor(1.9, 0.1);
  EXPECT_EQ(runs, 0);
  engine.StepFor(0.2, 0.1);
  EXPECT_EQ(runs, 1);
}

TEST_F(FrameTasksTest, ExecuteEachExitConditionAndStopByHandle) {
  std::vector<std::string> order;
  bool leave = false;
  ExecuteEach(me, {.onUpdate = count,
                   .onExit = [&] { order.push_back("exit"); },
                   .exitCondition = [&] { return leave; },
                   .onExitCondition = [&] { order.push_back("condition"); }});
  // No step is given, so updates come about once a frame: 0.5 s in frames of 0.1 must give more
  // than three.
  engine.StepFor(0.5, 0.1);
  int before = runs;
  EXPECT_GT(before, 3);
  leave = true;
  engine.StepFor(0.5, 0.1);
  EXPECT_EQ(order, (std::vector<std::string>{"condition", "exit"}));
  // The exit condition ends the task before another update, so the counter stays where it was when
  // `leave` was set.
  EXPECT_EQ(runs, before);

  auto handle = ExecuteEach(me, {.onUpdate = count, .onExit = [&] { order.push_back("never"); }});
  engine.Step(0.1);
  handle.Stop();
  int at = runs;
  engine.StepFor(1, 0.1);
  EXPECT_EQ(runs, at);
  EXPECT_EQ(order.size(), 2u) << "a stopped task runs no exit callback";
}

TEST_F(FrameTasksTest, AStoppedOwnerSkipsTheRemainingCallbacks) {
  bool finished = false;
  // The limit of 1 s passes during the 3 s below, so `finished` would be set if the task had
  // outlived its owner's deactivation.
  ExecuteUntil(me, {.check = [] { return false; }, .maxTimer = 1, .onFinish = [&] { finished = true; }});
  engine.Step(0.1);
  object->SetActive(false);
  engine.StepFor(3, 0.1);
  EXPECT_FALSE(finished);
}

TEST_F(FrameTasksTest, SetActiveInAndSetActiveChildsIn) {
  Object* target = Object::Create("target");
  // The owner carries the timer and `target` is the object that changes. The checks at 0.4 s and
  // 0.6 s lie on either side of the 0.5 s delay.
  SetActiveIn(me, 0.5f, false, target);
  engine.StepFor(0.4, 0.1);
  EXPECT_TRUE(target->activeSelf());
  engine.StepFor(0.2, 0.1);
  EXPECT_FALSE(target->activeSelf());

  Object* parent = Object::Create("parent");
  for (int i = 0; i < 3; ++i) Object::Create("c" + std::to_string(i), parent)->SetActive(false);
  // The interval separates one child from the next: c0 shows in the call, c1 by 1.05 s and c2 by
  // 2.1 s. The children are made inactive first so that each change can be seen.
  SetActiveChildsIn(me, parent, 1, true);
  EXPECT_TRUE(parent->GetChild(0)->activeSelf()) << "the first child shows at once";
  EXPECT_FALSE(parent->GetChild(1)->activeSelf());
  engine.StepFor(1.05, 0.05);
  EXPECT_TRUE(parent->GetChild(1)->activeSelf());
  EXPECT_FALSE(parent->GetChild(2)->activeSelf());
  engine.StepFor(1.05, 0.05);
  EXPECT_TRUE(parent->GetChild(2)->activeSelf());
}

}  // namespace
}  // namespace engine
