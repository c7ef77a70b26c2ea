#pragma once
// A queue of callbacks that any thread may post to and that the frame loop
// drains once per frame on the main thread, so game code only ever runs there.
// Post is thread-safe; Drain is called by the main thread only.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class Dispatcher {
 public:
  void Post(std::function<void()> callback);

  // Runs what was queued before the call; callbacks posted while draining wait
  // for the next frame, so a callback that posts again cannot starve the frame.
  size_t Drain();

  size_t Pending() const;

  // Blocks until something is queued or `timeout` has passed; true when the
  // queue holds a callback. For loops with no frame to pace them (tools and
  // tests waiting on an answer), so they need not spin.
  bool WaitForPost(std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable posted_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace engine
