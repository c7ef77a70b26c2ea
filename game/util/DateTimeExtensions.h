#pragma once
// Date-times as the game keeps them: UTC, to the millisecond, written as
// ISO 8601 text ("2026-03-01T18:05:09.250Z") so that whatever is written reads
// back to the same instant on any device and in any locale.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace truco {

using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;

class DateTimeExtensions {
 public:
  // Accepts "YYYY-MM-DD", optionally followed by "T" or a blank and
  // "HH:MM[:SS[.fraction]]", optionally followed by "Z" or an offset
  // ("+03:00", "-0300", "+03"). A time without zone is taken as UTC. Returns
  // the instant in UTC, or nothing for empty or unreadable text.
  static std::optional<DateTime> ToDateTime(std::string_view targetString);
  // Always "YYYY-MM-DDTHH:MM:SS.mmmZ"; ToDateTime reads it back exactly.
  static std::string ToStringParsed(DateTime dateTime);

  // Year 1, January 1, 00:00:00 UTC: "never".
  static DateTime Zero();
};

}  // namespace truco
