/*
 * Keeps a component's enabled flag, its OnEnable/OnDisable calls and its tasks in step. The
 * engine's scheduler prepares and runs the tasks, while tasks_ holds shared records of them so
 * that disabling or destroying the component can cancel them.
 */
#include "platform/engine/core/Component.h"

#include <algorithm>

#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/TypeName.h"

namespace engine {

Component::~Component() {
  life_->alive = false;
  for (auto& task : tasks_)
    if (task->scheduler) task->scheduler->Cancel(task);
}

RectTransform& Component::transform() const { return object_->rectTransform(); }

void Component::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Only the flag changes while the object is inactive, not yet awake or being destroyed.
  if (!object_ || !awakened_ || destroyRequested_ || !object_->activeInHierarchy()) return;
  if (enabled) {
    enabledCalled_ = true;
    if (!started_) Engine::Current().QueueStart(this);
    OnEnable();
  } else if (enabledCalled_) {
    enabledCalled_ = false;
    StopAllTasks();
    OnDisable();
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyRequested_ && object_ && object_->activeInHierarchy();
}

TaskHandle Component::StartTask(Task task) {
  if (!isActiveAndEnabled()) {
    Debug::LogWarning("StartTask refused: " + DemangledName(typeid(*this)) + " on '" +
                      (object_ ? object_->name() : std::string("?")) + "' is not active");
    return {};
  }
  // Drop the records of ended tasks now and then; amortised, so owners of
  // thousands of tasks do not pay for a sweep on every start.
  if (tasks_.size() >= 2 * tasksAfterSweep_ + 8) {
    std::erase_if(tasks_, [](const std::shared_ptr<TaskState>& t) { return t->done || t->cancelled; });
    // With 10 records left here, the next sweep waits until 28 are held (2 * 10 + 8).
    tasksAfterSweep_ = tasks_.size();
  }
  auto& scheduler = Engine::Current().scheduler();
  auto state = scheduler.Prepare(this, std::move(task));
  if (state->done) return {};
  // Recorded before Launch, so a StopAllTasks made during the task's first stretch finds it too.
  tasks_.push_back(state);
  scheduler.Launch(state);
  return TaskHandle(state);
}

void Component::StopAllTasks() {
  // Moved out first, so a cancel that leads back into this component cannot change the list being
  // walked.
  auto tasks = std::move(tasks_);
  tasks_.clear();
  for (auto& task : tasks) task->scheduler->Cancel(task);
}

size_t Component::RunningTasks() const {
  return std::count_if(tasks_.begin(), tasks_.end(),
                       [](const std::shared_ptr<TaskState>& t) { return !t->done && !t->cancelled; });
}

}  // namespace engine
