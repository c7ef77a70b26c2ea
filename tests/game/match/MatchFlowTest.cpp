#include "game/match/TrucoController.h"

#include <gtest/gtest.h>

#include "tests/game/match/MatchHarness.h"

namespace truco::testing {
namespace {

TEST(MatchFlow, WholeMatchRunsToTheEnd) {
  engine::LogCapture log;
  MatchHarness m({1, 1, 1});
  ASSERT_TRUE(m.RunToEnd());
  EXPECT_GE(m.recorder.handWinners.size(), 1u);
  EXPECT_EQ(engine::Debug::ErrorCount(), 0u);
}

}  // namespace
}  // namespace truco::testing
