/*
 * Plays tweens on a real engine with hand-fed frames: a test starts tweens on an object, steps the
 * engine, and reads the transform, colour or callback midway and at the end. Frames last 0.1
 * seconds, so five of them are half of a one-second tween. The time scale is global, so a test
 * that changes it sets it back to 1.
 */
#include "platform/engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Time.h"
#include "platform/engine/tween/AnimUtils.h"
#include "platform/engine/tween/TweenEngine.h"
#include "platform/engine/tween/TweenUtils.h"
#include "platform/engine/ui/Image.h"

namespace engine {
namespace {

// An empty component, needed because some calls take a component and act on the object it sits on,
// and because tasks are started from one.
class Owner : public Component {};

class TweenTest : public ::testing::Test {
 protected:
  // Declared before card, so the engine is already constructed when Object::Create runs.
  Engine engine;
  Object* card = Object::Create("card");

  void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) engine.Step(dt);
  }
};

TEST_F(TweenTest, MovesScalesAndRotatesToTheirTargets) {
  card->rectTransform().anchoredPosition = {0, 0};
  bool done = false;
  Tweens::MoveLocal(card, {100, -50}, 1.f).SetOnComplete([&] { done = true; });
  Tweens::Scale(card, {2, 2, 1}, 0.5f);
  Tweens::Rotate(card, 90, 1.f).SetEase(Ease::InOutCubic);
  // After 0.5 seconds the linear move is halfway, at x = 50, while the half-second scale has
  // already reached 2.
  Frames(5);
  EXPECT_NEAR(card->rectTransform().anchoredPosition.x, 50, 1e-3);
  EXPECT_FLOAT_EQ(card->rectTransform().localScale.x, 2);
  EXPECT_FALSE(done);
  Frames(5);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(card->rectTransform().anchoredPosition.y, -50);
  EXPECT_FLOAT_EQ(card->rectTransform().localEulerAngles.z, 90);
  EXPECT_FALSE(Tweens::IsTweening(card));
}

TEST_F(TweenTest, ColourAlphaAndValueTweens) {
  auto* image = card->AddComponent<Image>();
  Object* child = Object::Create("label", card);
  auto* childImage = child->AddComponent<Image>();
  childImage->color.a = 0.5f;
  // Outside 10..20, so a callback that never ran would show.
  float value = -1;
  Tweens::ColorTo(card, Color::Red(), 1.f);
  Tweens::Alpha(child, 0, 1.f);
  Tweens::Value(card, 10, 20, 1.f, [&](float v) { value = v; });
  Frames(5);
  // Halfway, green has gone from 1 to 0.5, the child's alpha from 0.5 to 0.25, and the value from
  // 10 to 15.
  EXPECT_NEAR(image->color.g, 0.5f, 1e-4);
  EXPECT_NEAR(childImage->color.a, 0.25f, 1e-4);
  EXPECT_NEAR(value, 15, 1e-3);
  Frames(5);
  EXPECT_EQ(image->color, Color::Red());
  EXPECT_FLOAT_EQ(childImage->color.a, 0);
  EXPECT_FLOAT_EQ(value, 20);
}

TEST_F(TweenTest, DelayHoldsTheStartUntilItPasses) {
  card->rectTransform().localScale = {1, 1, 1};
  Tweens::Scale(card, {3, 3, 1}, 1.f).SetDelay(0.5f);
  // At 0.4 of the 0.5 seconds of delay the scale is untouched, but the waiting tween already
  // counts as one.
  Frames(4);
  EXPECT_FLOAT_EQ(card->rectTransform().localScale.x, 1);
  EXPECT_TRUE(TweenUtils::IsTween(card));
  Frames(6);  // 0.5 of delay, then 0.5 of the move
  EXPECT_NEAR(card->rectTransform().localScale.x, 2, 1e-3);
}

TEST_F(TweenTest, NamedTweensAreFoundAndRemoved) {
  auto* owner = card->AddComponent<Owner>();
  Object* other = Object::Create("other");
  bool completed = false;
  Tweens::Scale(card, {2, 2, 1}, 1.f).SetName("pulse").SetOnComplete([&] { completed = true; });
  Tweens::MoveLocal(card, {5, 5}, 1.f).SetName("slide");
  Tweens::MoveLocal(other, {5, 5}, 1.f).SetName("pulse");

  EXPECT_TRUE(TweenUtils::IsTween(card, "pulse"));
  EXPECT_TRUE(TweenUtils::IsTween(card));
  // Names match whole, not by prefix.
  EXPECT_FALSE(TweenUtils::IsTween(card, "puls"));
  EXPECT_FALSE(TweenUtils::IsTween(nullptr));
  // Given a component, the lookup covers the tweens of its object, including those started through
  // the object itself.
  EXPECT_TRUE(TweenUtils::HasTween(owner, "slide"));
  EXPECT_EQ(TweenUtils::GetTweens(owner), 2);

  TweenUtils::RemoveTweens(owner, "pulse");
  EXPECT_FALSE(TweenUtils::IsTween(card, "pulse"));
  EXPECT_TRUE(TweenUtils::IsTween(card, "slide"));
  EXPECT_TRUE(TweenUtils::IsTween(other, "pulse"));  // another object's tween is untouched
  // Longer than the one-second tweens, so "pulse" would have completed had it not been removed.
  Frames(12);
  EXPECT_FALSE(completed);  // a removed tween never completes
  EXPECT_FLOAT_EQ(card->rectTransform().anchoredPosition.x, 5);

  Tweens::Scale(card, {2, 2, 1}, 1.f);
  Tweens::Scale(card, {2, 2, 1}, 1.f).SetName("x");
  // Without a name, both named and unnamed tweens go.
  TweenUtils::RemoveTweens(card);
  EXPECT_EQ(TweenUtils::GetTweens(card), 0);
}

TEST_F(TweenTest, DestroyedObjectDropsItsTweens) {
  bool completed = false;
  Tweens::Scale(card, {2, 2, 1}, 0.2f).SetOnComplete([&] { completed = true; });
  Object::Destroy(card);
  // Well past the 0.2 seconds of the tween: destruction drops it without running its completion
  // callback.
  Frames(5);
  EXPECT_FALSE(completed);
  EXPECT_EQ(TweenEngine::instance()->ActiveCount(), 0);
}

TEST_F(TweenTest, TimeScaleIndependence) {
  Object* other = Object::Create("other");
  Time::SetTimeScale(0);
  Tweens::MoveLocal(card, {100, 0}, 1.f).SetIgnoreTimeScale();
  Tweens::MoveLocal(other, {100, 0}, 1.f);
  // One real second passes but no scaled time, so only the tween that ignores the scale arrives.
  Frames(10);
  EXPECT_FLOAT_EQ(card->rectTransform().anchoredPosition.x, 100);
  EXPECT_FLOAT_EQ(other->rectTransform().anchoredPosition.x, 0);
  Time::SetTimeScale(2);
  // Five frames at double speed make one scaled second, exactly what the other tween still needs.
  Frames(5);
  EXPECT_FLOAT_EQ(other->rectTransform().anchoredPosition.x, 100);
  Time::SetTimeScale(1);
}

TEST_F(TweenTest, WaitingTweenAndExecuteOnComplete) {
  auto* owner = card->AddComponent<Owner>();
  int ran = 0;
  Tweens::Scale(card, {2, 2, 1}, 1.f).SetName("grow");
  // The callback waits for "grow" alone. The steps of 1 and 10 tell the two callbacks apart: 10
  // means only the immediate one ran, 11 means both did, once each.
  TweenUtils::ExecuteOnCompleteTween(owner, card, [&] { ++ran; }, "grow");
  // Nothing to wait for: runs within the starting call.
  TweenUtils::ExecuteOnCompleteTween(owner, card, [&] { ran += 10; }, "missing");
  EXPECT_EQ(ran, 10);
  // 0.9 of the tween's one second, so it is still running.
  Frames(9);
  EXPECT_EQ(ran, 10);
  Frames(2);
  EXPECT_EQ(ran, 11);

  bool after = false;
  Tweens::MoveLocal(card, {1, 1}, 0.3f);
  // The object and flag are parameters, not captures: a coroutine keeps its parameters in its own
  // frame, while captures would die with this temporary lambda at the end of the statement.
  owner->StartTask([](Object* g, bool& flag) -> Task {
    WaitWhile wait = TweenUtils::WaitingTween(g);
    co_await wait;
    flag = true;
  }(card, after));
  // 0.2 of the 0.3 seconds, so the task is still suspended.
  Frames(2);
  EXPECT_FALSE(after);
  Frames(3);
  EXPECT_TRUE(after);
}

TEST_F(TweenTest, FocusPulsesAndReturnsToItsScale) {
  card->rectTransform().localScale = {1.5f, 1.5f, 1};
  // Growing and shrinking back are two named tweens, both registered at once. The pulse is
  // relative to the current scale: 0.1 on 1.5 allows a peak of 1.65.
  AnimUtils::Focus(card, 0.1f, 0.6f);
  EXPECT_TRUE(TweenUtils::IsTween(card, AnimUtils::kFocusGo));
  EXPECT_TRUE(TweenUtils::IsTween(card, AnimUtils::kFocusBack));
  Frames(1, 0.1);
  float peak = card->rectTransform().localScale.x;
  EXPECT_GT(peak, 1.5f);
  EXPECT_LE(peak, 1.65f + 1e-4f);
  // A second call while the pulse runs changes nothing.
  AnimUtils::Focus(card, 1.f, 0.6f);
  // Still the first pair; a second pair would make four.
  EXPECT_EQ(TweenUtils::GetTweens(card), 2);
  // It ignores the time scale and is over within its time.
  Time::SetTimeScale(0);
  // With the 0.1 seconds already played, this completes the 0.6 of the pulse.
  Frames(5, 0.1);
  Time::SetTimeScale(1);
  EXPECT_FALSE(TweenUtils::IsTween(card));
  EXPECT_FLOAT_EQ(card->rectTransform().localScale.x, 1.5f);
  EXPECT_FLOAT_EQ(card->rectTransform().localScale.y, 1.5f);
  // And may pulse again afterwards.
  AnimUtils::Focus(card, 0.1f, 0.6f);
  EXPECT_EQ(TweenUtils::GetTweens(card), 2);
}

}  // namespace
}  // namespace engine
