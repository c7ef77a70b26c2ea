#pragma once
// Runs `open` on a screen's first frame, once everything built with it has
// started (the review screens open their panel this way). Main thread only.

#include <functional>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Task.h"

namespace truco {

class FirstFrameOpener : public engine::Component {
 public:
  std::function<void()> open;
  void Start() override { StartTask(Run()); }

 private:
  engine::Task Run() {
    co_await engine::NextFrame();
    if (open) open();
  }
};

}  // namespace truco
