#pragma once
// A queue of callbacks that any thread may post to and that the frame loop
// drains once per frame on the main thread, so game code only ever runs there.
// Post is thread-safe; Drain is called by the main thread only.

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

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace engine
