/*
 * Parks suspended tasks in queues and resumes each one when its wait is over. A wait registers
 * through one of the Add methods, which raises the state's waitSeq and stores the new number in a
 * queue entry; the frame phases later hand that entry to Take, which resumes the task if the
 * number is still current and then drops the entry. Entries hold raw pointers, and the state's own
 * keepAlive keeps it allocated while its queued count is above zero, so an entry must be dropped
 * exactly once.
 */
#include "platform/engine/core/TaskScheduler.h"

#include "platform/engine/core/Check.h"

namespace engine {

TaskScheduler::~TaskScheduler() {
  auto drop = [](std::vector<Entry>& list) {
    for (auto& e : list) {
      // Frames go before the entry, because dropping the last entry may free the state.
      e.state->DestroyFrames();
      Drop(e);
    }
    list.clear();
  };
  drop(nextFrame_);
  drop(endOfFrame_);
  drop(conditions_);
  for (TimerHeap* heap : {&gameTimers_, &realTimers_}) {
    while (!heap->empty()) {
      Entry e = heap->top().entry;
      heap->pop();
      e.state->DestroyFrames();
      Drop(e);
    }
  }
}

void TaskScheduler::Drop(const Entry& entry) {
  TaskState* state = entry.state;
  if (--state->queued == 0) state->keepAlive.reset();  // may free the state: last
}

void TaskScheduler::Take(const Entry& entry) {
  Resume(entry);
  Drop(entry);
}

std::shared_ptr<TaskState> TaskScheduler::Prepare(Component* owner, Task task) {
  auto state = std::make_shared<TaskState>();
  state->scheduler = this;
  state->owner = owner;
  state->root = task.Release();
  // An empty task comes back already done: it is not counted in liveTasks_, and Launch ignores it.
  if (!state->root) {
    state->done = true;
    return state;
  }
  state->root.promise().state = state.get();
  state->resumePoint = state->root;
  liveTasks_++;
  return state;
}

void TaskScheduler::Launch(const std::shared_ptr<TaskState>& state) {
  if (state->done) return;
  if (state->cancelled) {
    Finish(*state);
    return;
  }
  // This entry was never queued, so it carries the current waitSeq unchanged and is not dropped
  // afterwards.
  Resume(Entry{state.get(), state->waitSeq});
}

TaskScheduler::Entry TaskScheduler::MakeEntry(TaskState* state) {
  // The first entry makes the state own itself, a cycle that Drop breaks at the last one. Raising
  // waitSeq outdates earlier entries: after 4 the new entry holds 5, and a leftover 4 is skipped.
  if (state->queued++ == 0) state->keepAlive = state->shared_from_this();
  return Entry{state, ++state->waitSeq};
}

void TaskScheduler::AddNextFrame(TaskState* state) { nextFrame_.push_back(MakeEntry(state)); }
void TaskScheduler::AddEndOfFrame(TaskState* state) { endOfFrame_.push_back(MakeEntry(state)); }
void TaskScheduler::AddCondition(TaskState* state) { conditions_.push_back(MakeEntry(state)); }
void TaskScheduler::AddGameTimer(TaskState* state, double deadline) {
  // The running order number lets equal deadlines fire in the order they were registered.
  gameTimers_.push(Timer{deadline, timerOrder_++, MakeEntry(state)});
}
void TaskScheduler::AddRealTimer(TaskState* state, double deadline) {
  realTimers_.push(Timer{deadline, timerOrder_++, MakeEntry(state)});
}

void TaskScheduler::Resume(const Entry& entry) {
  TaskState* state = entry.state;
  if (state->done || state->cancelled || entry.seq != state->waitSeq || !state->resumePoint) return;
  TRUCO_CHECK(!state->running);
  state->running = true;
  // Cleared before resuming, so a condition set by the task's next wait survives.
  state->condition = nullptr;
  resumptions_++;
  state->resumePoint.resume();
  state->running = false;
  // A task cancelled during its own run is finished here, since a coroutine frame cannot be
  // destroyed while it executes.
  if (state->done || state->cancelled) Finish(*state);
}

void TaskScheduler::Finish(TaskState& state) {
  if (!state.root) return;
  state.DestroyFrames();
  liveTasks_--;
}

void TaskScheduler::Cancel(const std::shared_ptr<TaskState>& state) {
  if (!state || state->done || state->cancelled) return;
  state->cancelled = true;
  if (!state->running) Finish(*state);
}

void TaskScheduler::ResumeList(std::vector<Entry>& list) {
  // Swap first: what the resumed tasks queue now belongs to a later pass.
  scratch_.clear();
  scratch_.swap(list);
  for (auto& entry : scratch_) Take(entry);
  scratch_.clear();
}

void TaskScheduler::ResumeTimers(TimerHeap& heap, double now) {
  // A resumed task can only add deadlines later than now, so this ends.
  while (!heap.empty() && heap.top().deadline <= now) {
    // Copied and popped first, because the resumed task may push onto this same heap.
    Entry entry = heap.top().entry;
    heap.pop();
    Take(entry);
  }
}

void TaskScheduler::ResumeFrame(double gameTime, double realTime) {
  gameTime_ = gameTime;
  realTime_ = realTime;
  ResumeList(nextFrame_);
  ResumeTimers(gameTimers_, gameTime_);
  ResumeTimers(realTimers_, realTime_);

  std::vector<Entry> checking, kept;
  // Conditions queued by the steps above are tested in this pass; those queued while it runs wait
  // for the next frame.
  checking.swap(conditions_);
  for (auto& entry : checking) {
    TaskState* state = entry.state;
    // Stale entries leave before the test, which would otherwise evaluate the condition of a newer
    // wait.
    if (state->done || state->cancelled || entry.seq != state->waitSeq) {
      Drop(entry);
      continue;
    }
    bool over = true;
    if (state->condition) {
      bool holds = state->condition();
      // A while-wait ends once the predicate is false, an until-wait once it is true.
      over = state->conditionIsWhile ? !holds : holds;
    }
    if (over)
      Take(entry);
    else
      kept.push_back(entry);
  }
  // Waits still pending keep their place ahead of the ones queued just now.
  kept.insert(kept.end(), conditions_.begin(), conditions_.end());
  conditions_.swap(kept);
}

void TaskScheduler::ResumeEndOfFrame() { ResumeList(endOfFrame_); }

}  // namespace engine
