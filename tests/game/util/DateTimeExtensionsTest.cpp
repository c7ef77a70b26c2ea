/*
 * Checks the conversion between text and points in time at millisecond precision. Parsing accepts
 * a few ISO-like forms, brings offsets to UTC and yields nothing for other text. Writing uses one
 * fixed form, which must parse back to the same moment.
 */
#include "game/util/DateTimeExtensions.h"

#include <gtest/gtest.h>

namespace truco {
namespace {

using namespace std::chrono;

// Builds the expected moment from calendar parts by plain arithmetic, without the code under test.
// The parts aren't checked, so they must form a real date.
DateTime At(int y, unsigned m, unsigned d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return DateTime(sys_days(year{y} / month{m} / day{d})) + hours(h) + minutes(mi) + seconds(s) +
         milliseconds(ms);
}

TEST(DateTimeExtensionsTest, ParsesCultureIndependentForms) {
  const std::pair<const char*, DateTime> cases[] = {
      {"2026-03-01T18:05:09.250Z", At(2026, 3, 1, 18, 5, 9, 250)},
      {"2026-03-01T18:05:09Z", At(2026, 3, 1, 18, 5, 9)},
      {"2026-03-01 18:05:09", At(2026, 3, 1, 18, 5, 9)},
      {"2026-03-01T18:05", At(2026, 3, 1, 18, 5)},
      {"2026-03-01", At(2026, 3, 1)},
      {"  2026-03-01T18:05:09.2509999Z ", At(2026, 3, 1, 18, 5, 9, 250)},
      {"2026-03-01T18:05:09-03:00", At(2026, 3, 1, 21, 5, 9)},
      {"2026-03-01T01:00:00+0300", At(2026, 2, 28, 22)},
      {"2024-02-29T23:59:59.999+00", At(2024, 2, 29, 23, 59, 59, 999)},
      {"0001-01-01T00:00:00.000Z", DateTimeExtensions::Zero()},
  };
  // Digits past the millisecond are cut and not rounded: .2509999 gives 250. An offset is
  // subtracted to reach UTC, so 18:05:09-03:00 is 21:05:09, and 01:00 at +0300 falls on the day
  // before at 22:00.
  for (const auto& [text, expected] : cases) {
    auto parsed = DateTimeExtensions::ToDateTime(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(*parsed, expected) << text;
  }
}

TEST(DateTimeExtensionsTest, RejectsWhatDoesNotParse) {
  // Near misses of the accepted forms: days the month doesn't have, one-digit months, hour 24, a
  // point without digits, text after the Z and an offset beyond a day.
  for (const char* text : {"", "   ", "ontem", "2026-02-30", "2023-02-29", "2026-13-01", "2026-3-1",
                           "2026-03-01T24:00", "2026-03-01T18:60", "2026-03-01T18:05:09.Z",
                           "2026-03-01T18:05:09Zjunk", "03/01/2026", "2026-03-01T18:05:09+25:00"}) {
    EXPECT_FALSE(DateTimeExtensions::ToDateTime(text)) << text;
  }
}

TEST(DateTimeExtensionsTest, TextRoundTripsExactly) {
  // Takes in both ends of the range, year 1 and year 9999, as well as a leap day and a single
  // millisecond, where lost precision would show.
  for (DateTime t : {DateTimeExtensions::Zero(), At(2026, 12, 31, 23, 59, 59, 999), At(1970, 1, 1),
                     At(2000, 2, 29, 12, 0, 0, 1), At(9999, 12, 31, 23, 59, 59, 999)}) {
    const auto text = DateTimeExtensions::ToStringParsed(t);
    EXPECT_EQ(DateTimeExtensions::ToDateTime(text), t) << text;
  }
  EXPECT_EQ(DateTimeExtensions::ToStringParsed(DateTimeExtensions::Zero()), "0001-01-01T00:00:00.000Z");
  EXPECT_EQ(DateTimeExtensions::ToStringParsed(At(2026, 3, 1, 18, 5, 9, 250)), "2026-03-01T18:05:09.250Z");
}

}  // namespace
}  // namespace truco
