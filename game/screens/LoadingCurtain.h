#pragma once
// The loading screen's picture kept over a screen still being made. The
// match screen seats its players and dresses its table a moment after it is
// built, and that first drawing (the table, every portrait, name and card
// picture at once) is slow; under the still picture neither the half-made
// screen nor the slow frame shows. The cover goes a few frames after the
// screen says it is ready, once those frames have been drawn under it.
// Touches stop at the cover. The cover is its own layer; it is found among
// the screens' layers, so nothing keeps a pointer to it.

#include <functional>

#include "platform/engine/core/Component.h"

namespace truco {

class LoadingCurtain : public engine::Component {
 public:
  // Over the screen, under the dialogs.
  static constexpr int kSortingOrder = 800;
  // Frames drawn under the cover once ready: the first makes every picture
  // the screen shows, the rest find them made.
  static constexpr int kFramesAfterReady = 2;
  // A screen that never gets ready is shown as it is after this long
  // (game seconds) rather than left behind the picture.
  static constexpr double kMaxSeconds = 3;

  // Covers the screen until `ready` has held for kFramesAfterReady frames.
  static LoadingCurtain* Cover(std::function<bool()> ready);
  static bool IsShowing();

  void Start() override;
  void Update() override;

 private:
  std::function<bool()> ready_;
  int framesReady_ = 0;
  double since_ = 0;
};

}  // namespace truco
