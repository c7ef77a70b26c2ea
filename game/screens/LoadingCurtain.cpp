/*
 * Lays a full loading picture over the screen and polls a readiness test each frame, then counts a
 * few frames and destroys its own layer.
 */
#include "game/screens/LoadingCurtain.h"

#include "game/screens/UiBuilder.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

namespace truco {

LoadingCurtain* LoadingCurtain::Cover(std::function<bool()> ready) {
  LoadingPicture picture = UiBuilder::Loading("LoadingCurtain", kSortingOrder);
  // The loading screen handed over at its full bar.
  picture.bar->maxValue = 1;
  picture.bar->SetValueWithoutNotify(1);
  picture.percent->text = "100%";
  if (engine::Object* back = picture.canvas->Find("Background"))
    back->GetComponent<engine::Image>()->raycastTarget = true;
  auto* curtain = picture.canvas->AddComponent<LoadingCurtain>();
  curtain->ready_ = std::move(ready);
  return curtain;
}

bool LoadingCurtain::IsShowing() {
  for (engine::Object* layer : engine::AllRootObjects())
    if (!layer->IsDestroyed() && layer->GetComponent<LoadingCurtain>()) return true;
  return false;
}

void LoadingCurtain::Start() { since_ = engine::Engine::Current().time().time; }

void LoadingCurtain::Update() {
  const bool late = engine::Engine::Current().time().time - since_ >= kMaxSeconds;
  // Holds only until the count starts; after that ready_ is not asked again. An empty ready_ or
  // the time limit starts it too. With kFramesAfterReady at 2, the counting updates give 1, 2 and
  // 3, and the third removes the cover.
  if (framesReady_ == 0 && ready_ && !ready_() && !late) return;
  if (++framesReady_ > kFramesAfterReady) engine::Object::Destroy(gameObject());
}

}  // namespace truco
