// Cost of the frame-task scheduler: 10,000 live tasks, each waiting its own
// number of frames between steps, and the cost of a frame with nothing to do.

#include <benchmark/benchmark.h>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Task.h"

namespace {

// Keeps a fixed population of endless coroutine tasks on one bare component and times engine steps
// over it. The tasks never return, so the load stays level from the first step to the last. The
// two task benchmarks divide their time by the growth of the scheduler's resumption counter,
// giving a cost per wake-up as well as per frame. The last benchmark steps an engine with no tasks
// as the floor.
struct Owner : engine::Component {};

engine::Task WaitFrames(int period, long* resumed) {
  for (;;) {
    for (int i = 0; i < period; ++i) co_await engine::NextFrame();
    ++*resumed;
  }
}

engine::Task WaitSeconds(double period, long* resumed) {
  for (;;) {
    co_await engine::WaitForSeconds(period);
    ++*resumed;
  }
}

void BM_TenThousandTasksWaitingFrames(benchmark::State& state) {
  engine::Engine e;
  auto* owner = engine::Object::Create("owner")->AddComponent<Owner>();
  long resumed = 0;
  // Periods run from 1 to 16, 625 tasks each. WaitFrames awaits NextFrame once for every frame, so
  // a long period makes *resumed rise more slowly but doesn't let the task sleep through frames.
  for (int i = 0; i < 10000; ++i) owner->StartTask(WaitFrames(1 + i % 16, &resumed));
  std::uint64_t before = e.scheduler().Resumptions();
  for (auto _ : state) e.Step(1.0 / 60);
  double resumptions = double(e.scheduler().Resumptions() - before);
  // Rate inverted: seconds per resumption, scaled to nanoseconds.
  state.counters["ns_per_resume"] =
      benchmark::Counter(resumptions / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(std::int64_t(resumptions));
}
BENCHMARK(BM_TenThousandTasksWaitingFrames)->Unit(benchmark::kMicrosecond);

void BM_TenThousandTasksOnTimers(benchmark::State& state) {
  engine::Engine e;
  auto* owner = engine::Object::Create("owner")->AddComponent<Owner>();
  long resumed = 0;
  // Periods run from 1/60 to 50/60 s, 200 tasks each, so at this step length only a fraction of
  // the tasks fall due in a frame, roughly 900.
  for (int i = 0; i < 10000; ++i) owner->StartTask(WaitSeconds((1 + i % 50) / 60.0, &resumed));
  std::uint64_t before = e.scheduler().Resumptions();
  for (auto _ : state) e.Step(1.0 / 60);
  double resumptions = double(e.scheduler().Resumptions() - before);
  state.counters["ns_per_resume"] =
      benchmark::Counter(resumptions / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(std::int64_t(resumptions));
}
BENCHMARK(BM_TenThousandTasksOnTimers)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state) {
  engine::Engine e;
  engine::Object::Create("owner")->AddComponent<Owner>();
  for (auto _ : state) e.Step(1.0 / 60);
}
BENCHMARK(BM_EmptyFrame);

}  // namespace
