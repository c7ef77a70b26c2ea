/*
 * Reads steady_clock as fractional seconds and subtracts the reading taken at construction, so
 * Now() starts near zero.
 */
#include "platform/engine/core/Clock.h"

#include <chrono>

namespace engine {
namespace {
double Monotonic() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

RealClock::RealClock() : origin_(Monotonic()) {}
double RealClock::Now() const { return Monotonic() - origin_; }

}  // namespace engine
