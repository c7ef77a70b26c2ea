#pragma once
// Drains a dispatcher on the calling ("main") thread until a condition holds,
// sleeping on the queue between answers instead of spinning. Tests wait on
// what they expect to happen (a callback, no call left in flight), never on
// a duration or a server's request count; the guard only turns a hang into
// a failure and is far beyond any loopback answer on a loaded machine.

#include <chrono>

#include "platform/engine/core/Dispatcher.h"

namespace engine::testing {

inline constexpr std::chrono::seconds kHangGuard{120};

template <class F>
bool PumpUntil(Dispatcher& dispatcher, F done) {
  const auto guard = std::chrono::steady_clock::now() + kHangGuard;
  dispatcher.Drain();
  while (!done()) {
    if (std::chrono::steady_clock::now() > guard) return false;
    dispatcher.WaitForPost(std::chrono::milliseconds(200));
    dispatcher.Drain();
  }
  return true;
}

}  // namespace engine::testing
