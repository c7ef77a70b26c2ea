/*
 * Gives the time from an installed source if there is one, otherwise from the system clock,
 * rounded down to whole milliseconds.
 */
#include "game/util/WallClock.h"

namespace truco {
namespace {

std::function<DateTime()>& Source() {
  static std::function<DateTime()> source;
  return source;
}

}  // namespace

DateTime WallClock::Now() {
  if (Source()) return Source()();
  return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

void WallClock::SetSource(std::function<DateTime()> source) { Source() = std::move(source); }

}  // namespace truco
