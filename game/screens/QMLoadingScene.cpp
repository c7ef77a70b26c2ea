#include "game/screens/QMLoadingScene.h"

#include <algorithm>
#include <cmath>
#include <cctype>

#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/store/KeyValueStore.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

namespace truco {

namespace {

bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

void QMLoadingScene::Awake() {
  QMTools* tools = QMTools::Instance();
  firstStart_ = !tools || IsBlank(tools->nextSceneName);
  if (firstStart_ && tools) ApplyQualityCheck(tools->quality);
}

void QMLoadingScene::ApplyQualityCheck(GraphicsQuality& quality) {
  ++quality.checks;
  if (quality.mobileDevice) quality.antiAliasing = 0;
  // Re-applying the present level; a level the build does not have falls back to 3.
  if (quality.level < 0 || quality.level > kMaxQualityLevel) {
    engine::Debug::Log("QMLoadingScene: quality level " + std::to_string(quality.level) + " not available");
    quality.level = 3;
  }
}

void QMLoadingScene::Start() {
  // Between two screens is a quiet moment to put the store on disk.
  engine::KeyValueStore::Default().SaveSoon();
  if (txtPercent) txtPercent->text = "0%";
  if (sliderLoading) {
    sliderLoading->maxValue = 1;
    sliderLoading->SetValueWithoutNotify(0);
  }
  StartTask(Load());
}

void QMLoadingScene::ShowProgress(float progress) {
  shown_ = std::max(shown_, std::clamp(progress, 0.f, 1.f));
  if (txtPercent) txtPercent->text = std::to_string(std::lround(shown_ * 100)) + "%";
  if (sliderLoading) sliderLoading->SetValueWithoutNotify(shown_);
}

engine::Task QMLoadingScene::Load() {
  // Awaitables are named locals: GCC 12 destroys some temporaries of a
  // co_await expression twice.
  engine::WaitForSecondsRealtime start(0.35);
  co_await start;
  auto& scenes = engine::Engine::Current().scenes();
  QMTools* tools = QMTools::Instance();
  if (tools && !IsBlank(tools->nextSceneName)) {
    operation_ = scenes.LoadSceneAsync(tools->nextSceneName);
    tools->nextSceneName.clear();
  } else {
    operation_ = scenes.LoadSceneAsync(kFirstScreenPlace);
  }
  // An unknown name is logged by the engine; the menu is better than a
  // loading screen that never ends.
  if (!operation_) operation_ = scenes.LoadSceneAsync(kFirstScreenPlace);
  if (!operation_) co_return;
  // Held until the finished bar has been shown.
  operation_->allowSceneActivation = false;
  for (;;) {
    // Preparation ends at 0.9; activation is what is left.
    if (operation_->isDone() || operation_->progress() >= 0.9f) break;
    ShowProgress(operation_->progress());
    engine::NextFrame frame;
    co_await frame;
  }
  ShowProgress(1);
  engine::NextFrame shown;
  co_await shown;
  operation_->allowSceneActivation = true;
}

}  // namespace truco
