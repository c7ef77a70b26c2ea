/*
 * Moves control between nested tasks and parks them with the scheduler while they wait. Frames in
 * a chain share the root's TaskState: a wait stores its own frame there as resumePoint and queues
 * the state, so the scheduler can resume the innermost frame directly. Each frame that ends after
 * such a wait passes control to its continuation, until the root, which has none, marks the state
 * done.
 */
#include "platform/engine/core/Task.h"

#include <exception>

#include "platform/engine/core/Debug.h"
#include "platform/engine/core/TaskScheduler.h"

namespace engine {

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept {
  // Run inline, control goes back to the parent's await_suspend, which sees
  // the child done and carries on without suspending.
  if (h.promise().runningInline) return std::noop_coroutine();
  // Must come before the done flag: a nested frame carries the same state, and would otherwise end
  // the whole task while its parent still has code to run.
  if (auto next = h.promise().continuation) return next;
  if (auto* state = h.promise().state) state->done = true;
  return std::noop_coroutine();
}

void Task::promise_type::unhandled_exception() {
  // A throwing task is a programming error; say where and stop, as a check would.
  try {
    // Rethrows the exception in flight so that the handlers below can tell its type.
    throw;
  } catch (const std::exception& e) {
    Debug::LogError(std::string("frame task threw: ") + e.what());
  } catch (...) {
    Debug::LogError("frame task threw an unknown exception");
  }
  std::terminate();
}

bool Task::Awaiter::await_suspend(Handle parent) noexcept {
  auto& promise = child.promise();
  // Set before the child runs, because its first wait already looks up the scheduler through this
  // state.
  promise.state = parent.promise().state;
  promise.continuation = parent;
  promise.runningInline = true;
  child.resume();
  if (child.done()) return false;
  // The child is now parked and the scheduler will resume it, so its end must go to the
  // continuation, not back to this call.
  promise.runningInline = false;
  return true;
}

Task& Task::operator=(Task&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Task::~Task() {
  if (handle_) handle_.destroy();
}

void TaskState::DestroyFrames() {
  // Destroying the root frame destroys the awaiter temporaries it holds, and
  // with them every nested task frame.
  if (root) {
    root.destroy();
    root = {};
  }
  // This handle pointed into the destroyed frames, and the condition may refer to their locals.
  resumePoint = {};
  condition = nullptr;
}

bool TaskHandle::IsRunning() const {
  auto state = state_.lock();
  return state && !state->done && !state->cancelled;
}

void TaskHandle::Stop() {
  // The locked pointer keeps the state alive throughout Cancel.
  if (auto state = state_.lock(); state && state->scheduler) state->scheduler->Cancel(state);
}

TaskState* WaitBase::Suspend(Task::Handle h) {
  TaskState* state = h.promise().state;
  state->resumePoint = h;
  return state;
}

void WaitForSeconds::await_suspend(Task::Handle h) {
  TaskState* state = Suspend(h);
  // Zero and negative waits skip the timers. Otherwise the deadline is absolute: at game time 12,
  // a wait of 0.5 is due at 12.5.
  if (seconds <= 0)
    state->scheduler->AddNextFrame(state);
  else
    state->scheduler->AddGameTimer(state, state->scheduler->gameTime() + seconds);
}

void WaitForSecondsRealtime::await_suspend(Task::Handle h) {
  TaskState* state = Suspend(h);
  if (seconds <= 0)
    state->scheduler->AddNextFrame(state);
  else
    state->scheduler->AddRealTimer(state, state->scheduler->realTime() + seconds);
}

void NextFrame::await_suspend(Task::Handle h) { Suspend(h)->scheduler->AddNextFrame(h.promise().state); }

void EndOfFrame::await_suspend(Task::Handle h) { Suspend(h)->scheduler->AddEndOfFrame(h.promise().state); }

void WaitUntil::await_suspend(Task::Handle h) {
  TaskState* state = Suspend(h);
  state->condition = predicate;
  // Tells the scheduler which answer ends the wait: here true, in WaitWhile false.
  state->conditionIsWhile = false;
  state->scheduler->AddCondition(state);
}

void WaitWhile::await_suspend(Task::Handle h) {
  TaskState* state = Suspend(h);
  state->condition = predicate;
  state->conditionIsWhile = true;
  state->scheduler->AddCondition(state);
}

}  // namespace engine
