#pragma once
// Bookkeeping of one tween, shared by the tween engine and the handles.

#include <functional>
#include <string>

#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/tween/Easing.h"

namespace engine {

struct TweenState {
  Ref<Object> target;
  std::string name;
  Ease ease = Ease::Linear;
  bool ignoreTimeScale = false;
  float delay = 0;
  float duration = 0;
  float elapsed = 0;
  bool begun = false;
  bool finished = false;  // completed or cancelled: no longer counts as a tween
  // Reads the start values (once, when the tween first advances past its delay).
  std::function<void()> begin;
  // Applies the eased progress 0..1 (overshooting for back and elastic).
  std::function<void(float)> apply;
  std::function<void()> onComplete;
};

}  // namespace engine
