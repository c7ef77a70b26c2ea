#pragma once
// A handle to one running tween. Setters chain and are safe on a tween that
// has already ended (they do nothing):
//
//   Tweens::Scale(card, {1.2f, 1.2f, 1}, 0.3f).SetEase(Ease::OutBack).SetName("pop");
//
// Settings take effect when the tween first advances, on the next frame.

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/tween/Easing.h"

namespace engine {

struct TweenState;

class Tween {
 public:
  Tween() = default;
  explicit Tween(std::weak_ptr<TweenState> state) : state_(std::move(state)) {}

  Tween& SetName(std::string name);
  Tween& SetEase(Ease ease);
  // Runs on unscaled (real frame) time: keeps moving while the game is paused.
  Tween& SetIgnoreTimeScale(bool ignore = true);
  Tween& SetDelay(float seconds);
  Tween& SetOnComplete(std::function<void()> onComplete);

  bool IsRunning() const;
  // Stops where it is; the completion callback does not run.
  void Cancel();
  std::string name() const;

 private:
  std::weak_ptr<TweenState> state_;
};

}  // namespace engine
