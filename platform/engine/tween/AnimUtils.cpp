#include "platform/engine/tween/AnimUtils.h"

#include "platform/engine/core/Object.h"
#include "platform/engine/tween/TweenUtils.h"
#include "platform/engine/tween/Tweens.h"

namespace engine {

void AnimUtils::Focus(Object* go, float amount, float time) {
  if (!go) return;
  if (TweenUtils::IsTween(go, kFocusGo) || TweenUtils::IsTween(go, kFocusBack)) return;
  Vec3 present = go->rectTransform().localScale;
  Vec3 enlarged = present + present * amount;
  // Both run together; the return tween, started second, has the last word
  // each frame, so the object pops up and eases back to where it was.
  Tweens::Scale(go, enlarged, time).SetName(kFocusGo).SetEase(Ease::Linear).SetIgnoreTimeScale();
  Tweens::Scale(go, enlarged, present, time).SetName(kFocusBack).SetEase(Ease::Linear).SetIgnoreTimeScale();
}

}  // namespace engine
