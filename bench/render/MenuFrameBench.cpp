// The menu's and the leaderboard's frames on the software renderer at
// 1920x1080: each screen loaded as the game loads it (its pictures drawn
// first), settled for two seconds, then 600 frames stepped on the virtual
// clock at 60 a second and drawn, timed each (the step and the drawing):
// as the game draws them (unchanged parts kept), and drawn whole every frame
// (the cost of a frame after anything moved over the whole screen); and
// the leaderboard opening over the settled menu, its first 60 frames as
// drawn (the dimmer and the board fading in). Prints one line per screen
// and way: median, 99th percentile, worst, and the frames over 8 ms.
// Usage: bench_menu_frames [frames]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "apps/truco/ClientScreens.h"
#include "game/i18n/LocalizationManager.h"
#include "game/screens/menu/LeaderboardPanel.h"
#include "game/screens/menu/MenuReviewScreens.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/render/SdlRenderDevice.h"
#include "platform/engine/render/UiRenderer.h"
#include "platform/engine/store/DataDirectory.h"
#include "platform/engine/store/KeyValueStore.h"
#include "platform/engine/ui/UiTree.h"

#include <stdlib.h>

namespace {

using Clock = std::chrono::steady_clock;
// A frame's budget on the software renderer.
constexpr double kBudgetMs = 8;

struct Stats {
  double median = 0, p99 = 0, worst = 0;
};

Stats Summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  Stats s;
  if (ms.empty()) return s;
  s.median = ms[ms.size() / 2];
  s.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  s.worst = ms.back();
  return s;
}

bool Load(engine::Engine& engine, const std::string& name) {
  auto& scenes = engine.scenes();
  const int index = scenes.BuildIndexOf(name);
  const engine::SceneDefinition* definition = index >= 0 ? scenes.Definition(index) : nullptr;
  if (!definition) return false;
  for (const auto& step : definition->preparation)
    while (!step()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return scenes.LoadScene(index);
}

enum class Way { AsDrawn, Whole, Opening };

void Measure(const std::string& screen, long frames, Way way) {
  const bool whole = way == Way::Whole;
  engine::Engine engine(engine::EngineOptions{});
  truco::ClientScreens::RegisterAll(engine.scenes());
  if (!Load(engine, screen)) {
    std::fprintf(stderr, "unknown screen %s\n", screen.c_str());
    std::exit(2);
  }
  std::string error;
  auto device = engine::SdlRenderDevice::CreateOffscreen(1920, 1080, &error);
  if (!device) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  engine::UiRenderer renderer(*device);
  for (int i = 0; i < 120; ++i) {
    engine.Step(1.0 / 60);
    renderer.Render();
  }
  if (way == Way::Opening) {
    // The board as the menu holds it: fetched while the menu shows, opened later.
    truco::MenuReviewScreens::FillSampleBoard();
    engine::UiTree::HiddenChanged();
    for (int i = 0; i < 60; ++i) {
      engine.Step(1.0 / 60);
      renderer.Render();
    }
    if (truco::LeaderboardPanel* board = truco::LeaderboardPanel::instance()) board->Show();
    frames = std::min(frames, 60L);
  }
  std::vector<double> ms;
  ms.reserve(size_t(frames));
  for (long i = 0; i < frames; ++i) {
    if (whole) renderer.Invalidate();
    const long rasterized = renderer.stats().textRasterized;
    const size_t transformed = renderer.stats().transformedTextures;
    const auto start = Clock::now();
    engine.Step(1.0 / 60);
    const auto stepped = Clock::now();
    renderer.Render();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (std::getenv("TRUCO_BENCH_TRACE") && ms.back() > kBudgetMs)
      std::printf(
          "  frame %ld: %.2f ms (step %.2f ms, drawing %.2f ms, %.0f%% of the screen redrawn, %ld texts and %ld "
          "bitmaps made)\n",
          i, ms.back(), std::chrono::duration<double, std::milli>(stepped - start).count(),
          std::chrono::duration<double, std::milli>(Clock::now() - stepped).count(),
          renderer.stats().lastDirtyShare * 100, renderer.stats().textRasterized - rasterized,
          static_cast<long>(renderer.stats().transformedTextures) - static_cast<long>(transformed));
  }
  const long over = std::count_if(ms.begin(), ms.end(), [](double f) { return f > kBudgetMs; });
  const Stats s = Summarise(std::move(ms));
  const char* how = way == Way::Whole ? "drawn whole" : way == Way::Opening ? "opening the leaderboard" : "as drawn";
  std::printf("%s %s: median %.2f ms, p99 %.2f ms, worst %.2f ms, %ld over the %.0f ms budget (%ld frames, 1920x1080 "
              "software)\n",
              screen.c_str(), how, s.median, s.p99, s.worst, over, kBudgetMs, frames);
}

}  // namespace

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::max(1L, std::atol(argv[1])) : 600;
  // A scratch store: the bench never touches a player's.
  std::string scratch = (std::filesystem::temp_directory_path() / "bench-menu-XXXXXX").string();
  if (!::mkdtemp(scratch.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  engine::DataDirectory::SetOverride(scratch);
  truco::LocalizationManager::SetRunLanguage(truco::SystemLanguage::Portuguese);
  for (const char* screen : {"GameMenu", "Leaderboard"})
    for (Way way : {Way::AsDrawn, Way::Whole}) Measure(screen, frames, way);
  Measure("GameMenu", frames, Way::Opening);
  engine::KeyValueStore::SetDefault(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  return 0;
}
