/*
 * Hands callbacks from posting threads to the draining one through a mutex-guarded vector, and
 * wakes waiters on each post.
 */
#include "platform/engine/core/Dispatcher.h"

namespace engine {

void Dispatcher::Post(std::function<void()> callback) {
  if (!callback) return;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(callback));
  }
  posted_.notify_all();
}

size_t Dispatcher::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // Swapping the queue out frees the lock before the callbacks run, so one of them may call Post
    // without deadlock.
    batch.swap(queue_);
  }
  for (auto& callback : batch) callback();
  return batch.size();
}

size_t Dispatcher::Pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

bool Dispatcher::WaitForPost(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return posted_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
}

}  // namespace engine
