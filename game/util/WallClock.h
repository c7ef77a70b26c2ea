#pragma once
// The device's calendar time (UTC), for the few stored date-times (match
// start, daily reward). Frame timing never uses it: that is engine::Time.
// Tests and replays set their own source. Main thread only.

#include <functional>

#include "game/util/DateTimeExtensions.h"

namespace truco {

class WallClock {
 public:
  static DateTime Now();
  // An empty function restores the system clock.
  static void SetSource(std::function<DateTime()> source);
};

}  // namespace truco
