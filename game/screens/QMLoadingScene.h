#pragma once
// The loading screen: loads the next screen in the background while a
// percentage and a bar rise (never down). On the very first start (no target
// named) it loads the screen at place 2 and applies the graphics quality
// check. The new screen is let in only after "100%" and a full bar have been
// shown for a frame, so the last thing seen before it is the finished bar.
// A target that is not a registered screen leads to place 2 instead. The
// target and the quality are kept by QMTools, which outlives the screens.

#include <memory>
#include <string>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Task.h"
#include "game/screens/QMTools.h"

namespace engine {
class AsyncOperation;
class Slider;
class Text;
}  // namespace engine

namespace truco {

class QMLoadingScene : public engine::Component {
 public:
  static constexpr const char* kSceneName = "LoadingScene";
  // The screen opened when no target is named.
  static constexpr int kFirstScreenPlace = 2;
  static constexpr int kMaxQualityLevel = 5;

  engine::Slider* sliderLoading = nullptr;
  engine::Text* txtPercent = nullptr;

  void Awake() override;
  void Start() override;

  // Shows a load progress 0..1, held at the highest value shown so far.
  void ShowProgress(float progress);
  float shownProgress() const { return shown_; }

 private:
  engine::Task Load();
  static void ApplyQualityCheck(GraphicsQuality& quality);

  float shown_ = 0;
  bool firstStart_ = false;
  std::shared_ptr<engine::AsyncOperation> operation_;
};

}  // namespace truco
