// Frame time of the drawn match screen, software renderer at 1920x1080: a
// whole offline match (seat 1 played by the automatic player) on the virtual
// clock at 60 frames per second, each frame stepped and drawn. Prints the
// median, 99th percentile and worst frame, for the frame's logic, its
// drawing and both together, from the first frame the table shows; the
// frames before, under the loading picture, are counted apart.
// Usage: bench_match_screen [players 1-3] [frames] [seed]
// (TRUCO_BENCH_DEVICE=window: the windowed hardware renderer instead.)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "game/screens/match/MatchScene.h"
#include "game/match/TrucoController.h"
#include "game/screens/GameScreens.h"
#include "game/screens/LoadingCurtain.h"
#include "game/screens/match/MatchView.h"
#include "game/state/Prefs.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/audio/SilentAudioBackend.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/render/Screenshot.h"
#include "platform/engine/render/SdlRenderDevice.h"
#include "platform/engine/render/UiRenderer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
  double median = 0, p99 = 0, worst = 0;
};

Figures Summarise(std::vector<double> v) {
  Figures f;
  if (v.empty()) return f;
  std::sort(v.begin(), v.end());
  f.median = v[v.size() / 2];
  f.p99 = v[std::min(v.size() - 1, size_t(double(v.size()) * 0.99))];
  f.worst = v.back();
  return f;
}

void Print(const char* what, const Figures& f) {
  std::printf("%-7s median_ms=%.3f p99_ms=%.3f max_ms=%.3f\n", what, f.median, f.p99, f.worst);
}

}  // namespace

int main(int argc, char** argv) {
  const int players = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 3) : 3;
  const long frames = argc > 2 ? std::max(60L, std::atol(argv[2])) : 6000;
  const unsigned seed = argc > 3 ? unsigned(std::strtoul(argv[3], nullptr, 10)) : 42;
  // The setup panel's stored choices, which the match screen reads.
  truco::Prefs::SetQtnPlayers(players);
  truco::Prefs::SetMelhorDe(3);
  truco::Prefs::SetModalidade(1);

  engine::Audio::SetCurrent(std::make_unique<engine::Audio>(std::make_unique<engine::SilentAudioBackend>()));
  engine::EngineOptions options;
  options.seed = seed;
  engine::Engine engine(std::move(options));
  // The game's screens, loaded as the loading screen loads the match: its
  // pictures drawn one step per frame, then the screen under the loading
  // picture until its table is dressed.
  auto screens = truco::GameScreens::Register(engine.scenes(), truco::MatchView::Looks());
  screens->matchOptions.autoPlayer = true;
  // TRUCO_BENCH_LOADING=1 loads the menu and then the match as a window
  // does instead, and stops there: frames paced at 60 a second go on while
  // the art is drawn on helper threads; prints the longest of them. Otherwise
  // the load waits for the art within its frames, as headless runs do, so the
  // match is the same each run.
  if (std::getenv("TRUCO_BENCH_LOADING")) {
    engine.scenes().waitForPreparation = false;
    for (const char* screen : {"GameMenu", "GameScene"}) {
      auto load = engine.scenes().LoadSceneAsync(screen);
      std::vector<double> loading;
      const auto start = Clock::now();
      while (!load->isDone()) {
        const auto a = Clock::now();
        engine.Step(1.0 / 60);
        loading.push_back(Ms(Clock::now() - a));
        std::this_thread::sleep_until(a + std::chrono::microseconds(16667));
      }
      const Figures f = Summarise(loading);
      std::printf("loading %s frames=%zu seconds=%.2f median_ms=%.3f max_ms=%.3f (logic, not drawing)\n", screen,
                  loading.size(), std::chrono::duration<double>(Clock::now() - start).count(), f.median, f.worst);
    }
    return 0;
  }
  auto load = engine.scenes().LoadSceneAsync("GameScene");
  while (!load->isDone()) engine.Step(1.0 / 60);
  const truco::MatchScene& scene = screens->lastMatch();

  std::string error;
  // TRUCO_BENCH_DEVICE=window draws through the windowed hardware renderer
  // instead (where there is no GPU, SDL_VIDEODRIVER=offscreen gives one on
  // the CPU's OpenGL, slower than any GPU); frames then count their present.
  const char* deviceKind = std::getenv("TRUCO_BENCH_DEVICE");
  const bool windowed = deviceKind && std::string(deviceKind) == "window";
  std::unique_ptr<engine::SdlRenderDevice> device;
  if (windowed) {
    engine::WindowOptions window;
    window.width = 1920;
    window.height = 1080;
    window.vsync = false;
    window.allowSoftwareFallback = false;
    device = engine::SdlRenderDevice::CreateWindowed(window, &error);
  } else {
    device = engine::SdlRenderDevice::CreateOffscreen(1920, 1080, &error);
  }
  if (!device) {
    std::fprintf(stderr, "no renderer: %s\n", error.c_str());
    return 1;
  }
  const engine::OutputSize output = device->Output();
  std::printf("device %s %dx%d\n", device->driverName().c_str(), output.width, output.height);
  engine::UiRenderer renderer(*device);
  // TRUCO_BENCH_WHOLE=1 draws every frame whole: the cost of the worst frames.
  if (std::getenv("TRUCO_BENCH_WHOLE")) {
    renderer.partialRedraw = false;
    renderer.skipUnchangedFrames = false;
  }
  renderer.Render();

  // TRUCO_BENCH_TRACE=1 lists the frames over 8 ms; a larger value is the threshold in ms.
  const char* trace = std::getenv("TRUCO_BENCH_TRACE");
  const double traceMs = !trace ? 1e9 : std::atof(trace) > 1 ? std::atof(trace) : 8;
  std::vector<double> logic, draw, total, covered, issued, presents;
  long drawn = 0;
  for (long i = 0; i < frames; ++i) {
    if (scene.trucoController->matchOver()) break;
    const long textsBefore = renderer.stats().textRasterized;
    const auto t0 = Clock::now();
    engine.Step(1.0 / 60);
    const auto t1 = Clock::now();
    Clock::time_point presented;
    if (renderer.Render()) {
      ++drawn;
      presented = Clock::now();
      if (windowed) device->Present();
    }
    const auto t2 = Clock::now();
    // The steady clock's time of the frame, to find it in a profile (perf record -k CLOCK_MONOTONIC).
    const double at = std::chrono::duration<double>(t0.time_since_epoch()).count();
    if (Ms(t1 - t0) > traceMs)
      std::printf("slow logic %ld logic_ms=%.1f at=%.6f\n", i, Ms(t1 - t0), at);
    if (Ms(t2 - t1) > traceMs) {
      std::printf("slow frame %ld draw_ms=%.1f dirty=%.2f commands=%zu new_texts=%ld at=%.6f\n", i, Ms(t2 - t1),
                  renderer.stats().lastDirtyShare, renderer.stats().commands,
                  renderer.stats().textRasterized - textsBefore, at);
      // TRUCO_BENCH_SHOTS=dir keeps a picture of every slow frame.
      if (const char* dir = std::getenv("TRUCO_BENCH_SHOTS"))
        engine::Screenshot::Capture(*device, std::string(dir) + "/slow-" + std::to_string(i) + ".png");
    }
    // Frames drawn under the loading picture are the loading screen's to the player.
    if (truco::LoadingCurtain::IsShowing()) {
      covered.push_back(Ms(t2 - t0));
      continue;
    }
    logic.push_back(Ms(t1 - t0));
    draw.push_back(Ms(t2 - t1));
    if (windowed && presented != Clock::time_point{}) {
      issued.push_back(Ms(presented - t1));
      presents.push_back(Ms(t2 - presented));
    }
    total.push_back(Ms(t2 - t0));
  }
  std::printf("match %dx%d %s 1920x1080 frames=%zu drawn=%ld hands=%d\n", players, players,
              windowed ? "hardware" : "software", total.size(),
              drawn, scene.trucoController->handNumber());
  Print("logic", Summarise(logic));
  Print("draw", Summarise(draw));
  // A drawn frame's two parts: the commands given to the device, and the
  // present, which waits for the device (the GPU, or Mesa's CPU rasteriser).
  if (windowed) {
    Print("issue", Summarise(issued));
    Print("present", Summarise(presents));
  }
  Print("frame", Summarise(total));
  std::printf("over_8ms frames=%ld\n", long(std::count_if(total.begin(), total.end(), [](double ms) { return ms > 8; })));
  std::printf("covered frames=%zu max_ms=%.3f\n", covered.size(), Summarise(covered).worst);
  return 0;
}
