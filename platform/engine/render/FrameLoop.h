#pragma once
// The windowed frame loop: reads the window's events into the event system,
// runs one engine frame on the real clock, draws, and waits for the next
// frame. It aims at 60 frames per second; with vsync the display paces it,
// otherwise it sleeps in the event wait, so an idle screen never spins.
// F11 and Alt+Enter switch full screen; the close button asks the engine
// (Engine::RequestClose), which may ask the player first.
// Main thread only; the engine must run on a RealClock.

#include <functional>

namespace engine {

class Engine;
class SdlRenderDevice;
class UiRenderer;

struct FrameLoopOptions {
  int targetFps = 60;
  // Stops after this many frames (0: until quit); handy for smoke runs.
  long maxFrames = 0;
  // Called once after the first frame has been presented.
  std::function<void()> onFirstFrame;
  // F11 or Alt+Enter switched full screen on or off (to remember it).
  std::function<void(bool fullscreen)> onFullscreenChanged;
};

class FrameLoop {
 public:
  FrameLoop(Engine& engine, SdlRenderDevice& device, UiRenderer& renderer, FrameLoopOptions options = {});

  // Runs until the engine is asked to quit (window closed, Engine::Quit).
  void Run();
  // One pass: events, frame, draw. Returns false once quitting.
  bool RunOnce();

 private:
  void PumpEvents(double waitSeconds);
  void ToggleFullscreen();

  Engine& engine_;
  SdlRenderDevice& device_;
  UiRenderer& renderer_;
  FrameLoopOptions options_;
  long frames_ = 0;
  bool firstFrameReported_ = false;
};

}  // namespace engine
