/*
 * Starts the client in one of three ways: a single picture, a fixed number of frames without a
 * window, or an interactive window. Each way builds the startup object, engine, services and
 * screens in the same order, then loads the first screen through LoadFirstScreen. Being locals,
 * they are destroyed in reverse, so the renderer goes before its device and the device before the
 * engine. An unknown screen gives exit code 2, a failed device or capture 1.
 */
#include "apps/truco/ClientApp.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

#include "apps/truco/ClientScreens.h"
#include "apps/truco/ClientServices.h"
#include "apps/truco/ClientStartup.h"
#include "game/art/ArtLibrary.h"
#include "game/screens/GameScreens.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/render/FrameLoop.h"
#include "platform/engine/render/Screenshot.h"
#include "platform/engine/render/SdlRenderDevice.h"
#include "platform/engine/render/UiRenderer.h"
#include "platform/engine/store/KeyValueStore.h"

namespace truco {
namespace {

// Loads the first screen as the loading screen brings one in: its
// preparation steps (the pictures it draws) first, so it shows complete.
bool LoadFirstScreen(engine::Engine& engine, const std::string& name) {
  auto& scenes = engine.scenes();
  if (scenes.sceneCountInBuildSettings() == 0) return false;
  // An empty name means the first registered screen; a name not found must give a negative index
  // to reach the error below.
  const int index = name.empty() ? 0 : scenes.BuildIndexOf(name);
  const engine::SceneDefinition* definition = index >= 0 ? scenes.Definition(index) : nullptr;
  if (!definition) {
    std::cerr << "unknown screen: " << name << "\n";
    return false;
  }
  // Before the window's first frame: steps drawing on helper threads are waited for.
  for (const auto& step : definition->preparation)
    while (!step()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return scenes.LoadScene(index);
}

}  // namespace

int ClientApp::Run() {
  // The order sets the precedence: a screenshot path wins even when headless is set as well.
  if (!options_.screenshotPath.empty()) return RunScreenshot();
  if (options_.headless) return RunHeadless();
  return RunWindow();
}

int ClientApp::RunScreenshot() {
  ClientStartup startup({.logPath = options_.logPath, .headless = true});
  engine::Engine engine(engine::EngineOptions{});
  ClientServices services(engine);
  ClientScreens::RegisterAll(engine.scenes())->matchOptions.debugTools = options_.debug;
  if (!LoadFirstScreen(engine, options_.screen)) return 2;
  std::string error;
  auto device = engine::SdlRenderDevice::CreateOffscreen(options_.width, options_.height, &error);
  if (!device) {
    std::cerr << error << "\n";
    return 1;
  }
  engine::UiRenderer renderer(*device);
  // Settling time is counted in frames of a sixtieth of a second: 0.5 seconds gives 30. At least
  // one frame runs even for 0, so the screen is stepped before it is captured.
  const long frames = std::max(1L, std::lround(options_.settleSeconds * 60));
  for (long i = 0; i < frames && !engine.quitRequested(); ++i) engine.Step(1.0 / 60);
  // Drawn once, after the last step; the frames before it only advance the game.
  renderer.Render();
  if (!engine::Screenshot::Capture(*device, options_.screenshotPath, &error)) {
    std::cerr << "screenshot: " << error << "\n";
    return 1;
  }
  std::cout << "wrote " << options_.screenshotPath << " (" << options_.width << "x" << options_.height << ")\n";
  return 0;
}

int ClientApp::RunHeadless() {
  ClientStartup startup({.logPath = options_.logPath, .headless = true});
  engine::Engine engine(engine::EngineOptions{});
  ClientServices services(engine);
  ClientScreens::RegisterAll(engine.scenes())->matchOptions.debugTools = options_.debug;
  if (!LoadFirstScreen(engine, options_.screen)) return 2;
  // Without a positive frame count it runs 600 steps, which is 10 seconds of game time, unless the
  // game asks to quit sooner.
  long frames = options_.frames > 0 ? options_.frames : 600;
  for (long i = 0; i < frames && !engine.quitRequested(); ++i) engine.Step(1.0 / 60);
  return 0;
}

int ClientApp::RunWindow() {
  // Taken before any setup, so the first-frame time reported below covers the whole start.
  auto started = std::chrono::steady_clock::now();
  ClientStartup startup({.logPath = options_.logPath, .headless = false});
  engine::EngineOptions engineOptions;
  // The window follows real time, where the other two ways advance by fixed steps.
  engineOptions.clock = std::make_unique<engine::RealClock>();
  // A new deal order and new rivals at every start; --seed repeats a run.
  engineOptions.seed = options_.seed ? *options_.seed : engine::Random::EntropySeed();
  // Logged so that a run with a random seed can be repeated by passing the same number.
  engine::Debug::Log("window: seed=" + std::to_string(engineOptions.seed));
  engine::Engine engine(std::move(engineOptions));
  ClientServices services(engine);
  ClientScreens::RegisterAll(engine.scenes())->matchOptions.debugTools = options_.debug;
  if (!LoadFirstScreen(engine, options_.screen)) return 2;
  std::string error;
  engine::WindowOptions window;
  // Width and height are mapped separately: 1920 opens as 1280 and 1080 as 720, while other values
  // pass through, so 1920 by 900 opens as 1280 by 900.
  window.width = options_.width == 1920 ? 1280 : options_.width;
  window.height = options_.height == 1080 ? 720 : options_.height;
  window.fullscreen = Prefs::GetFullscreen();
  auto device = engine::SdlRenderDevice::CreateWindowed(window, &error);
  if (!device) {
    std::cerr << "no window (" << error << "); try --headless or --screenshot\n";
    return 1;
  }
  engine::Debug::Log(std::string("window: fullscreen=") + (device->fullscreen() ? "1" : "0"));
  engine::UiRenderer renderer(*device);
  engine::FrameLoopOptions loopOptions;
  loopOptions.maxFrames = options_.frames;
  // The start time is captured by value, so the callback does not depend on this function's local
  // variable.
  loopOptions.onFirstFrame = [started] {
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::cerr << "first frame after " << ms << " ms\n";
  };
  // Stores the choice whenever the mode changes, so the next start opens the window the same way.
  loopOptions.onFullscreenChanged = [](bool on) {
    Prefs::SetFullscreen(on);
    engine::KeyValueStore::Default().SaveSoon();
  };
  engine::FrameLoop loop(engine, *device, renderer, loopOptions);
  loop.Run();
  // Closed in the middle of a load: the pictures still being drawn are
  // waited for here, while everything they draw with still exists.
  ArtLibrary::Shared().Clear();
  return 0;
}

}  // namespace truco
