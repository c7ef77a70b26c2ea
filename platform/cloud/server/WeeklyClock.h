#pragma once
// Weekly statistic versions: version n covers the week that starts on a
// Monday 00:00 UTC, counted from Monday 1970-01-05 (version 0). The version
// follows from the time alone, so servers sharing a database agree on it and
// no job has to run at the reset.

#include <cstdint>

namespace cloud {

class WeeklyClock {
 public:
  static constexpr std::int64_t kWeekMs = 7LL * 24 * 3600 * 1000;
  static constexpr std::int64_t kFirstMondayMs = 4LL * 24 * 3600 * 1000;

  static std::int64_t VersionAt(std::int64_t unixMs);
  static std::int64_t VersionStart(std::int64_t version);
  static std::int64_t NextReset(std::int64_t unixMs) { return VersionStart(VersionAt(unixMs) + 1); }
};

}  // namespace cloud
