#include "apps/truco/ClientApp.h"

#include <chrono>
#include <iostream>

#include "apps/truco/ClientScreens.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/render/FrameLoop.h"
#include "platform/engine/render/Screenshot.h"
#include "platform/engine/render/SdlRenderDevice.h"
#include "platform/engine/render/UiRenderer.h"

namespace truco {
namespace {

bool LoadFirstScreen(engine::Engine& engine, const std::string& name) {
  auto& scenes = engine.scenes();
  if (scenes.sceneCountInBuildSettings() == 0) return false;
  return name.empty() ? scenes.LoadScene(0) : scenes.LoadScene(name);
}

}  // namespace

int ClientApp::Run() {
  if (!options_.screenshotPath.empty()) return RunScreenshot();
  if (options_.headless) return RunHeadless();
  return RunWindow();
}

int ClientApp::RunScreenshot() {
  engine::Engine engine(engine::EngineOptions{});
  ClientScreens::RegisterAll(engine.scenes());
  if (!LoadFirstScreen(engine, options_.screen)) {
    std::cerr << "unknown screen: " << options_.screen << "\n";
    return 2;
  }
  std::string error;
  auto device = engine::SdlRenderDevice::CreateOffscreen(options_.width, options_.height, &error);
  if (!device) {
    std::cerr << error << "\n";
    return 1;
  }
  engine::UiRenderer renderer(*device);
  for (int i = 0; i < std::max(1, options_.settleFrames); ++i) engine.Step(1.0 / 60);
  renderer.Render();
  if (!engine::Screenshot::Capture(*device, options_.screenshotPath, &error)) {
    std::cerr << "screenshot: " << error << "\n";
    return 1;
  }
  std::cout << "wrote " << options_.screenshotPath << " (" << options_.width << "x" << options_.height << ")\n";
  return 0;
}

int ClientApp::RunHeadless() {
  engine::Engine engine(engine::EngineOptions{});
  ClientScreens::RegisterAll(engine.scenes());
  if (!LoadFirstScreen(engine, options_.screen)) {
    std::cerr << "unknown screen: " << options_.screen << "\n";
    return 2;
  }
  long frames = options_.frames > 0 ? options_.frames : 600;
  for (long i = 0; i < frames && !engine.quitRequested(); ++i) engine.Step(1.0 / 60);
  return 0;
}

int ClientApp::RunWindow() {
  auto started = std::chrono::steady_clock::now();
  engine::EngineOptions engineOptions;
  engineOptions.clock = std::make_unique<engine::RealClock>();
  engine::Engine engine(std::move(engineOptions));
  ClientScreens::RegisterAll(engine.scenes());
  if (!LoadFirstScreen(engine, options_.screen)) {
    std::cerr << "unknown screen: " << options_.screen << "\n";
    return 2;
  }
  std::string error;
  engine::WindowOptions window;
  window.width = options_.width == 1920 ? 1280 : options_.width;
  window.height = options_.height == 1080 ? 720 : options_.height;
  auto device = engine::SdlRenderDevice::CreateWindowed(window, &error);
  if (!device) {
    std::cerr << "no window (" << error << "); try --headless or --screenshot\n";
    return 1;
  }
  engine::UiRenderer renderer(*device);
  engine::FrameLoopOptions loopOptions;
  loopOptions.maxFrames = options_.frames;
  loopOptions.onFirstFrame = [started] {
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::cerr << "first frame after " << ms << " ms\n";
  };
  engine::FrameLoop loop(engine, *device, renderer, loopOptions);
  loop.Run();
  return 0;
}

}  // namespace truco
