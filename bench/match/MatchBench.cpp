// Whole offline matches in fast mode, seat 1 played through the controls:
// hands per second on one core, for each table size.
#include <benchmark/benchmark.h>

#include "game/match/MatchObserver.h"
#include "game/screens/match/MatchScene.h"
#include "game/match/TrucoController.h"
#include "game/screens/match/MatchView.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"

namespace {

// Plays complete matches one after another, each on a new engine and scene, and counts finished
// hands through an observer. Building the scene and attaching its view happen inside the timed
// loop, so the hand rate includes that setup.
struct HandCounter : truco::MatchObserver {
  long hands = 0;
  void OnHandEnd(int, int, int, int, int) override { hands++; }
};

void BM_WholeMatchesFastMode(benchmark::State& state) {
  engine::Debug::SetThreshold(engine::LogSeverity::Warning);
  // Lives outside the loop, so it adds up hands over all matches and outlives each scene that
  // holds its address.
  HandCounter counter;
  std::uint64_t seed = 1;
  for (auto _ : state) {
    engine::EngineOptions options;
    // Each iteration gets the next seed, so matches differ within a run while the sequence starts
    // from 1 again in the next.
    options.seed = seed++;
    engine::Engine engine(std::move(options));
    truco::MatchSceneOptions so;
    so.fastMode = true;
    so.autoPlayer = true;
    so.observer = &counter;
    so.settings = truco::MatchSettings{.qntPlayers = int(state.range(0)), .melhorDe = 3, .modalidade = 1};
    truco::MatchScene scene = truco::MatchScene::Build(so);
    truco::MatchView::Attach(scene);
    engine.StepUntil([&] { return scene.trucoController->matchOver(); }, 10'000'000, 0.25);
  }
  state.counters["hands_per_s"] = benchmark::Counter(double(counter.hands), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeMatchesFastMode)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
