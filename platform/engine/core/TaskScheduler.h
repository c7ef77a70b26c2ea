#pragma once
// Resumes suspended frame tasks when their waits end. Owned by the Engine;
// main thread only. Queues hold shared states with a sequence number, so a task
// that was stopped or moved on leaves only a stale entry that is skipped.

#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

#include "platform/engine/core/Task.h"

namespace engine {

class TaskScheduler {
 public:
  TaskScheduler() = default;
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // Makes the record of a root task owned by `owner`; Launch then runs it to
  // its first wait. Two steps, so the owner knows the task before its first
  // step runs (that step may disable the owner).
  std::shared_ptr<TaskState> Prepare(Component* owner, Task task);
  void Launch(const std::shared_ptr<TaskState>& state);

  // Frame phases, called by the Engine.
  void ResumeFrame(double gameTime, double realTime);
  void ResumeEndOfFrame();

  // Registration from the waits.
  void AddNextFrame(TaskState* state);
  void AddEndOfFrame(TaskState* state);
  void AddGameTimer(TaskState* state, double deadline);
  void AddRealTimer(TaskState* state, double deadline);
  void AddCondition(TaskState* state);

  // Stops a task: destroys its frames now, or right after it suspends if it is
  // the one running.
  void Cancel(const std::shared_ptr<TaskState>& state);

  double gameTime() const { return gameTime_; }
  double realTime() const { return realTime_; }
  void SetTimes(double gameTime, double realTime) {
    gameTime_ = gameTime;
    realTime_ = realTime;
  }

  size_t LiveTasks() const { return liveTasks_; }
  std::uint64_t Resumptions() const { return resumptions_; }

 private:
  struct Entry {
    TaskState* state;
    std::uint64_t seq;
  };
  struct Timer {
    double deadline;
    std::uint64_t order;
    Entry entry;
    bool operator>(const Timer& o) const {
      return deadline != o.deadline ? deadline > o.deadline : order > o.order;
    }
  };
  using TimerHeap = std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>>;

  Entry MakeEntry(TaskState* state);
  void Resume(const Entry& entry);
  // Resumes if still current, then drops the entry's hold on the state.
  void Take(const Entry& entry);
  static void Drop(const Entry& entry);
  void Finish(TaskState& state);
  void ResumeList(std::vector<Entry>& list);
  void ResumeTimers(TimerHeap& heap, double now);

  std::vector<Entry> nextFrame_, endOfFrame_, conditions_, scratch_;
  TimerHeap gameTimers_, realTimers_;
  std::uint64_t timerOrder_ = 0;
  std::uint64_t resumptions_ = 0;
  double gameTime_ = 0, realTime_ = 0;
  size_t liveTasks_ = 0;
};

}  // namespace engine
