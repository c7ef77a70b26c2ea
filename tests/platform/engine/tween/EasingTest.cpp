/*
 * Checks the easing curves by value: the end points of each listed curve, then the shape of some
 * at chosen times, then the lookup by name.
 */
#include "platform/engine/tween/Easing.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Kept by hand: a curve missing here escapes the end-point test.
constexpr Ease kAll[] = {
    Ease::Linear,   Ease::InQuad,  Ease::OutQuad,   Ease::InOutQuad, Ease::InCubic,
    Ease::OutCubic, Ease::InOutCubic, Ease::InBack, Ease::OutBack,   Ease::InOutBack,
    Ease::InElastic, Ease::OutElastic, Ease::InOutElastic,
};

TEST(EasingTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (Ease e : kAll) {
    // Names the failing curve by its enum number.
    SCOPED_TRACE(int(e));
    EXPECT_NEAR(Evaluate(e, 0), 0, 1e-5);
    EXPECT_NEAR(Evaluate(e, 1), 1, 1e-5);
    // Outside 0..1 the curve holds its end points.
    EXPECT_NEAR(Evaluate(e, -3), 0, 1e-5);
    EXPECT_NEAR(Evaluate(e, 7), 1, 1e-5);
  }
}

// Polynomial curves get a narrow band around the exact value, such as 0.5 squared = 0.25 for
// InQuad. Back and Elastic get a wide one that only proves they leave 0..1.
TEST(EasingTest, ShapesOfTheCurves) {
  struct Case {
    Ease ease;
    float t;
    float lo, hi;
  } cases[] = {
      {Ease::Linear, 0.25f, 0.2499f, 0.2501f},
      {Ease::InQuad, 0.5f, 0.2499f, 0.2501f},
      {Ease::OutQuad, 0.5f, 0.7499f, 0.7501f},
      {Ease::InOutCubic, 0.5f, 0.4999f, 0.5001f},
      {Ease::InCubic, 0.5f, 0.1249f, 0.1251f},
      // Back dips below the start and overshoots the end.
      {Ease::InBack, 0.2f, -1.f, -0.0001f},
      {Ease::OutBack, 0.8f, 1.0001f, 2.f},
      // Elastic swings past the end before settling.
      {Ease::OutElastic, 0.15f, 1.0001f, 2.f},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(int(c.ease));
    float v = Evaluate(c.ease, c.t);
    EXPECT_GE(v, c.lo);
    EXPECT_LE(v, c.hi);
  }
}

// The "ease" prefix is optional and a lower-case first letter is accepted; an unknown name gives
// an empty optional, not a default curve.
TEST(EasingTest, NamesAreRead) {
  EXPECT_EQ(EaseFromName("linear"), Ease::Linear);
  EXPECT_EQ(EaseFromName("easeOutBack"), Ease::OutBack);
  EXPECT_EQ(EaseFromName("InOutElastic"), Ease::InOutElastic);
  EXPECT_FALSE(EaseFromName("bouncy").has_value());
}

}  // namespace
}  // namespace engine
