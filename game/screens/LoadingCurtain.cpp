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
  showing_ = curtain;
  return curtain;
}

bool LoadingCurtain::IsShowing() { return showing_ != nullptr; }

void LoadingCurtain::Start() { since_ = engine::Engine::Current().time().time; }

void LoadingCurtain::Update() {
  const bool late = engine::Engine::Current().time().time - since_ >= kMaxSeconds;
  if (framesReady_ == 0 && ready_ && !ready_() && !late) return;
  if (++framesReady_ > kFramesAfterReady) engine::Object::Destroy(gameObject());
}

void LoadingCurtain::OnDestroy() {
  if (showing_ == this) showing_ = nullptr;
}

}  // namespace truco
