#include "platform/cloud/server/WeeklyClock.h"

namespace cloud {

std::int64_t WeeklyClock::VersionAt(std::int64_t unixMs) {
  const std::int64_t offset = unixMs - kFirstMondayMs;
  // Floor division, so times before the first Monday still land on a week.
  std::int64_t version = offset / kWeekMs;
  if (offset % kWeekMs < 0) --version;
  return version;
}

std::int64_t WeeklyClock::VersionStart(std::int64_t version) { return kFirstMondayMs + version * kWeekMs; }

}  // namespace cloud
