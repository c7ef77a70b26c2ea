#pragma once
// Waits for a condition that another thread or process makes true, checking
// it often, up to a deadline that only turns a hang into a failure. Returns
// how long it took (or nothing when the deadline passed).

#include <chrono>
#include <optional>
#include <thread>

namespace rooms::testing {

template <class F>
std::optional<std::chrono::milliseconds> Eventually(F condition, std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
  const auto start = std::chrono::steady_clock::now();
  while (!condition()) {
    if (std::chrono::steady_clock::now() - start > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

}  // namespace rooms::testing
