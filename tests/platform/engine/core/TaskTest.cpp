/*
 * Checks coroutine tasks owned by a component: when they start, how each kind of wait resumes, and
 * what ends them. Tests step the engine by hand, 0.1 s a frame by default, and read the order of
 * events from a shared log. The task lambdas capture by reference and are kept in named locals,
 * because a coroutine reaches its captures through the closure object, which must outlive every
 * resumption.
 */
#include "platform/engine/core/Task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Time.h"

namespace engine {
namespace {

class Owner : public Component {};

class TaskTest : public ::testing::Test {
 protected:
  Engine engine;
  // Members are built in declaration order, so the engine exists before the object is created and
  // given its component.
  Object* object = Object::Create("owner");
  Owner* owner = object->AddComponent<Owner>();
  std::vector<std::string> log;

  void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) engine.Step(dt);
  }
};

TEST_F(TaskTest, RunsAtOnceUpToTheFirstWait) {
  auto task = [&]() -> Task {
    log.push_back("before");
    co_await WaitForSeconds(1);
    log.push_back("after");
  };
  owner->StartTask(task());
  EXPECT_EQ(log, std::vector<std::string>{"before"});
  // Nine frames make 0.9 s, short of the wait, and two more make 1.1 s. The tenth frame is not
  // checked, since ten additions of 0.1 in double land just under 1.
  Frames(9);
  EXPECT_EQ(log.size(), 1u);
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));
}

TEST_F(TaskTest, NestedTasksRunInsideTheCallerToTheirEnd) {
  // The name is taken by value so that it lives in the coroutine frame; a reference to the
  // caller's temporary might not last past the wait.
  auto inner = [&](std::string name) -> Task {
    log.push_back(name + ":start");
    co_await NextFrame();
    log.push_back(name + ":end");
  };
  auto outer = [&]() -> Task {
    co_await inner("a");
    co_await inner("b");
    log.push_back("outer:end");
  };
  auto handle = owner->StartTask(outer());
  EXPECT_EQ(log, std::vector<std::string>{"a:start"});
  Frames(1);
  // One frame both ends "a" and starts "b": returning to the outer task and entering the next
  // nested one costs no extra frame.
  EXPECT_EQ(log, (std::vector<std::string>{"a:start", "a:end", "b:start"}));
  Frames(1);
  EXPECT_EQ(log.back(), "outer:end");
  EXPECT_FALSE(handle.IsRunning());
}

TEST_F(TaskTest, StopsWithItsOwnerMidWaitAndRunsNothingMore) {
  struct Probe {
    bool* destroyed;
    // The flag is set when the coroutine frame holding the probe is destroyed, which shows the
    // nested frame is released and not merely left suspended.
    ~Probe() { *destroyed = true; }
  };
  bool innerLocalDestroyed = false;
  auto inner = [&]() -> Task {
    Probe probe{&innerLocalDestroyed};
    co_await WaitForSeconds(5);
    log.push_back("inner resumed");
  };
  auto outer = [&]() -> Task {
    co_await inner();
    log.push_back("outer resumed");
  };

  // The unary plus turns each captureless lambda into a plain function pointer; without it the
  // three have different types and cannot share one initializer list.
  for (auto stop : {+[](Object* o, Owner*) { o->SetActive(false); },
                    +[](Object* o, Owner*) { Object::Destroy(o); },
                    +[](Object*, Owner* c) { c->SetEnabled(false); }}) {
    innerLocalDestroyed = false;
    Object* o = Object::Create("o");
    Owner* c = o->AddComponent<Owner>();
    auto handle = c->StartTask(outer());
    Frames(1);
    stop(o, c);
    Frames(1);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(innerLocalDestroyed) << "nested frames are destroyed with the task";
    // A hundred frames are 10 s, well past the 5 s wait, so a task that was still scheduled would
    // have written to the log.
    Frames(100);
  }
  EXPECT_TRUE(log.empty());
}

TEST_F(TaskTest, ATaskThatDeactivatesItsOwnerEndsAtItsNextWait) {
  auto task = [&]() -> Task {
    object->SetActive(false);
    log.push_back("same step still runs");
    co_await NextFrame();
    log.push_back("never");
  };
  owner->StartTask(task());
  // The owner is active again before any frame runs, so the task must have been ended by the
  // deactivation itself, not by a later look at the owner's state.
  object->SetActive(true);
  Frames(3);
  EXPECT_EQ(log, std::vector<std::string>{"same step still runs"});
  EXPECT_EQ(engine.scheduler().LiveTasks(), 0u);
}

TEST_F(TaskTest, TimeScaleZeroFreezesGameWaitsButNotRealOnes) {
  auto game = [&]() -> Task {
    co_await WaitForSeconds(1);
    log.push_back("game");
  };
  auto real = [&]() -> Task {
    co_await WaitForSecondsRealtime(1);
    log.push_back("real");
  };
  owner->StartTask(game());
  owner->StartTask(real());
  Time::SetTimeScale(0);
  // Twenty frames give 2 s of real time, enough for the one-second real wait, while game time
  // stands still. The later eleven frames at scale 1 add 1.1 s for the game wait.
  Frames(20);
  EXPECT_EQ(log, std::vector<std::string>{"real"});
  Time::SetTimeScale(1);
  Frames(11);
  EXPECT_EQ(log, (std::vector<std::string>{"real", "game"}));
}

TEST_F(TaskTest, ConditionsAreTestedAtOnceThenOncePerFrame) {
  int checks = 0;
  bool open = false;
  auto task = [&]() -> Task {
    co_await WaitUntil([&] {
      ++checks;
      return open;
    });
    log.push_back("until");
    co_await WaitWhile([&] { return open; });
    log.push_back("while");
  };
  owner->StartTask(task());
  EXPECT_EQ(checks, 1);
  Frames(3);
  // One test inside StartTask plus one in each of three frames makes four.
  EXPECT_EQ(checks, 4);
  open = true;
  // The first wait ends in this frame and the second is tested at once; open is still true, so the
  // task stays there until the flag drops.
  Frames(1);
  EXPECT_EQ(log, std::vector<std::string>{"until"});
  open = false;
  Frames(1);
  EXPECT_EQ(log.back(), "while");
}

TEST_F(TaskTest, EndOfFrameRunsAfterLateUpdateOfTheSameFrame) {
  struct Late : Component {
    std::vector<std::string>* log;
    void LateUpdate() override { log->push_back("late"); }
  };
  object->AddComponent<Late>()->log = &log;
  auto task = [&]() -> Task {
    co_await EndOfFrame();
    log.push_back("end");
  };
  Frames(1);  // Late gets its Start
  // Drops whatever the first frame logged, so that the list below holds one frame's events only.
  log.clear();
  owner->StartTask(task());
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"late", "end"}));
}

TEST_F(TaskTest, WaitForTaskWaitsForAnotherTaskToEnd) {
  auto slow = [&]() -> Task { co_await WaitForSeconds(0.5); };
  auto handle = owner->StartTask(slow());
  auto waiter = [&]() -> Task {
    co_await WaitForTask(handle);
    log.push_back("done at " + std::to_string(engine.time().frameCount));
  };
  owner->StartTask(waiter());
  // Four frames are 0.4 s, short of the 0.5 s task, and six are 0.6 s. Only the number of entries
  // is checked, so the exact frame of the wake-up is left open.
  Frames(4);
  EXPECT_TRUE(log.empty());
  Frames(2);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(TaskTest, AMillionSynchronousResumptionsDoNotGrowTheStack) {
  // Each nested task finishes without suspending: symmetric transfer must
  // carry control back, or this overflows the stack long before the end.
  long count = 0;
  auto leaf = [&]() -> Task {
    ++count;
    co_return;
  };
  auto loop = [&]() -> Task {
    for (int i = 0; i < 1'000'000; ++i) {
      co_await leaf();
      // A condition that already holds must not suspend either. No frame is run in this test, so
      // the whole loop has to finish inside StartTask.
      co_await WaitUntil([] { return true; });
    }
  };
  owner->StartTask(loop());
  EXPECT_EQ(count, 1'000'000);
}

TEST_F(TaskTest, StoppingByHandleAndStopAll) {
  auto forever = [&](std::string name) -> Task {
    for (;;) {
      co_await NextFrame();
      log.push_back(name);
    }
  };
  auto a = owner->StartTask(forever("a"));
  owner->StartTask(forever("b"));
  Frames(1);
  a.Stop();
  Frames(1);
  // The first frame logs both tasks in the order they were started; the second logs "b" alone, as
  // "a" was stopped between them.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b"}));
  owner->StopAllTasks();
  Frames(2);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(owner->RunningTasks(), 0u);
}

TEST_F(TaskTest, AnInactiveOwnerCannotStartTasks) {
  object->SetActive(false);
  auto task = [&]() -> Task {
    log.push_back("ran");
    co_return;
  };
  // The coroutine is created before StartTask can refuse it, and the empty log shows that creating
  // it does not run its body.
  EXPECT_FALSE(owner->StartTask(task()).IsRunning());
  EXPECT_TRUE(log.empty());
}

TEST_F(TaskTest, WaitsWithOwningPredicatesKeepThem) {
  // Predicates that own memory let the sanitizer build catch a wait, or the
  // compiler, destroying them twice.
  std::string label(64, 'x');
  auto task = [&]() -> Task {
    std::function<bool()> labelled = [label] { return !label.empty(); };
    co_await WaitUntil(labelled);
    // label is not empty, so this is false at the first test, the wait ends at once and n is never
    // read. The shared pointer is there to give the predicate a second owned resource.
    std::function<bool()> never = [label, n = std::make_shared<int>(1)] { return label.empty() && *n; };
    co_await WaitWhile(never);
    log.push_back("ready");
    // The first predicate here that is false when tested, so its captures must survive across
    // frames. Those before it pass inside StartTask, which is why "ready" is logged before any
    // frame.
    std::function<bool()> later = [this, label] { return engine.time().frameCount > 3 && !label.empty(); };
    co_await WaitUntil(later);
    co_await WaitUntil([this, text = &label] { return !log.empty() && text->size() == 64; });
    log.push_back("done");
  };
  owner->StartTask(task());
  EXPECT_EQ(log, std::vector<std::string>{"ready"});
  Frames(6);
  EXPECT_EQ(log, (std::vector<std::string>{"ready", "done"}));
}

}  // namespace
}  // namespace engine
