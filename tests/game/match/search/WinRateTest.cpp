/*
 * Checks the 95% Wilson interval against fixed win counts, and that zero matches give zeros rather
 * than a division by zero.
 */
#include "game/match/search/WinRate.h"

#include <gtest/gtest.h>

namespace truco {
namespace {

TEST(WinRateTest, WilsonIntervalsOfKnownCounts) {
  struct Case {
    long long wins, matches;
    double rate, low, high;
  };
  // Reference values of the Wilson score interval at 95%.
  for (const Case& c : {Case{50, 100, 0.5, 0.4038, 0.5962}, Case{1200, 2000, 0.6, 0.5784, 0.6212},
                        Case{0, 10, 0, 0, 0.2775}, Case{10, 10, 1, 0.7225, 1}}) {
    const WinRate w = WinRate::Of(c.wins, c.matches);
    // The rate is a plain quotient, 1200/2000 = 0.6, while the bounds are allowed 5e-4 because
    // their reference values are rounded to four decimals.
    EXPECT_NEAR(w.rate, c.rate, 1e-9) << c.wins << "/" << c.matches;
    EXPECT_NEAR(w.low, c.low, 5e-4) << c.wins << "/" << c.matches;
    EXPECT_NEAR(w.high, c.high, 5e-4) << c.wins << "/" << c.matches;
  }
  const WinRate none = WinRate::Of(0, 0);
  EXPECT_EQ(none.rate, 0);
  EXPECT_EQ(none.high, 0);
}

}  // namespace
}  // namespace truco
