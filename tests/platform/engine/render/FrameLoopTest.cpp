/*
 * Runs the real frame loop on a window and feeds it keyboard and quit events through SDL's own
 * queue. Each test pushes events, calls RunOnce and checks what reached the window, the close
 * listeners or the components. Where no window or no full screen is available, tests are skipped,
 * not failed.
 */
#include "platform/engine/render/FrameLoop.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/engine/core/Clock.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/render/SdlRenderDevice.h"
#include "platform/engine/render/UiRenderer.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Input.h"

namespace engine {
namespace {

// A window on SDL's dummy video driver, its loop fed with pushed events.
class FrameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    EngineOptions options;
    options.clock = std::make_unique<RealClock>();
    engine_ = std::make_unique<Engine>(std::move(options));
    WindowOptions window;
    window.width = 320;
    window.height = 180;
    window.vsync = false;
    device_ = SdlRenderDevice::CreateWindowed(window);
    // A skip here also skips the test body, but TearDown still runs; resetting the empty pointers
    // does nothing.
    if (!device_) GTEST_SKIP() << "no window here";
    renderer_ = std::make_unique<UiRenderer>(*device_);
    FrameLoopOptions loop;
    loop.onFullscreenChanged = [this](bool on) { fullscreen_.push_back(on); };
    loop_ = std::make_unique<FrameLoop>(*engine_, *device_, *renderer_, loop);
    // SDL's queue is shared by the whole process, so events left by window creation or an earlier
    // test are dropped before this one begins.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    // Reverse order of creation: the loop was given references to the other three, and the
    // renderer one to the device.
    loop_.reset();
    renderer_.reset();
    device_.reset();
    engine_.reset();
  }
  static void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event, so the same struct can be reused for the release.
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
  }
  static void PushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  }

  std::unique_ptr<Engine> engine_;
  std::unique_ptr<SdlRenderDevice> device_;
  std::unique_ptr<UiRenderer> renderer_;
  std::unique_ptr<FrameLoop> loop_;
  std::vector<bool> fullscreen_;
};

TEST_F(FrameLoopTest, F11AndAltEnterSwitchFullScreenAndSayWhich) {
  PushKey(SDLK_F11);
  loop_->RunOnce();
  PushKey(SDLK_RETURN, KMOD_LALT);
  loop_->RunOnce();
  // No report at all after two requests is taken as a driver that cannot switch.
  if (fullscreen_.empty()) GTEST_SKIP() << "this video driver has no full screen";
  EXPECT_EQ(fullscreen_, (std::vector<bool>{true, false}));
  EXPECT_FALSE(device_->fullscreen());
  // Enter alone is the screen's key, not the window's.
  PushKey(SDLK_RETURN);
  loop_->RunOnce();
  EXPECT_EQ(fullscreen_.size(), 2u);
}

TEST_F(FrameLoopTest, TheCloseButtonAsksTheListenersFirst) {
  bool asking = true;
  int asked = 0;
  // Returning true holds the close back and RunOnce goes on returning true; returning false lets
  // it through, and the engine is marked as quitting.
  const int id = engine_->AddCloseListener([&] {
    ++asked;
    return asking;
  });
  PushQuit();
  EXPECT_TRUE(loop_->RunOnce());
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(engine_->quitRequested());
  asking = false;
  PushQuit();
  EXPECT_FALSE(loop_->RunOnce());
  EXPECT_TRUE(engine_->quitRequested());
  // The listener refers to locals of this test, while the engine lives on until TearDown.
  engine_->RemoveCloseListener(id);
}

TEST_F(FrameLoopTest, DigitsAndLettersReachTheScreen) {
  struct Watcher : Component {
    std::vector<Key> seen;
    void Update() override {
      // The order of seen comes from this list, not from the order of the key presses.
      for (Key k : {Key::Digit1, Key::Digit3, Key::T})
        if (Input::GetKeyDown(k)) seen.push_back(k);
    }
  };
  EventSystem::instance();
  auto* w = Object::Create("watcher")->AddComponent<Watcher>();
  PushKey(SDLK_1);
  // The keypad's 3 must arrive as the same key as the 3 of the top row.
  PushKey(SDLK_KP_3);
  PushKey(SDLK_t);
  // Presses and releases are all queued before this one frame, so a key let go within the frame
  // must still count as pressed.
  loop_->RunOnce();
  EXPECT_EQ(w->seen, (std::vector<Key>{Key::Digit1, Key::Digit3, Key::T}));
}

}  // namespace
}  // namespace engine
