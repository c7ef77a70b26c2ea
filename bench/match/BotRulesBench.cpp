// Bot decisions on random but consistent table snapshots: what one core
// decides per second. The snapshots are made before timing starts.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/match/rules/BotRules.h"
#include "platform/engine/core/Random.h"

namespace {

using truco::BotRules;
using truco::BotView;

// Draws 4096 table snapshots from a fixed seed, then times one rule function per benchmark while
// cycling through them. A snapshot is filled in order, because later fields take their ranges from
// earlier ones. The snapshots are const while timed, and each result goes through DoNotOptimize so
// that the call is not dropped.
int RandomStrength(engine::Random& rng) {
  // Ordinary ranks 1-4 and 8-13, or a manilha now and then.
  static constexpr int kOrdinary[] = {1, 2, 3, 4, 8, 9, 10, 11, 12, 13};
  if (rng.Range(0, 10) == 0) return 20 + rng.Range(0, 4);
  return kOrdinary[rng.Range(0, 10)];
}

std::vector<BotView> MakeViews(int qntPlayers, int count) {
  // The seed varies with the table size, so each size has its own snapshots, the same on every
  // run.
  engine::Random rng(12345 + qntPlayers);
  std::vector<BotView> views(count);
  for (BotView& v : views) {
    v.qntPlayers = qntPlayers == 0 ? 1 + rng.Range(0, 3) : qntPlayers;
    v.modalidade = 1 + rng.Range(0, 3);
    // seats() is read only after qntPlayers is set, since the seat and rodada ranges depend on it.
    v.seatNumber = 1 + rng.Range(0, v.seats());
    v.rodada = rng.Range(0, v.seats());
    v.jogadorDaVez = v.seatNumber;
    v.tricksDone = rng.Range(0, 3);
    v.firstTrickTeam = v.tricksDone == 0 ? 0 : rng.Range(0, 3);
    // tricksDone is 0 to 2, so the hand holds 3 to 1 cards and is never empty; cards past
    // cardCount are left as they were.
    v.cardCount = 3 - v.tricksDone;
    for (int i = 0; i < v.cardCount; ++i) v.cards[i] = RandomStrength(rng);
    // With rodada at 0 the winning card fields keep their defaults.
    if (v.rodada > 0) {
      v.cardWinningValue = RandomStrength(rng);
      v.cardWinningTeam = rng.Range(0, 3);
    }
    v.trucoId = rng.Range(0, 5);
    v.trucoTeam = rng.Range(0, 3);
    v.time01Point = rng.Range(0, 12);
    v.time02Point = rng.Range(0, 12);
    v.podeTrucar = rng.Range(0, 3);
    v.trucoChecado = rng.Range(0, 4) == 0;
    v.botAgressivo = rng.Range(0, 2) == 1;
    v.trucoRandom = rng.Range(0, 100);
  }
  return views;
}

// range(0): players per team, 0 = mixed tables.
void BM_DecideTurn(benchmark::State& state) {
  const std::vector<BotView> views = MakeViews(int(state.range(0)), 4096);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BotRules::DecideTurn(views[i]));
    // The mask wraps 4095 back to 0 without a division. It works because 4096 is a power of two,
    // and must change with the count given to MakeViews.
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecideTurn)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

void BM_ChooseCard(benchmark::State& state) {
  const std::vector<BotView> views = MakeViews(0, 4096);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BotRules::ChooseCard(views[i]));
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChooseCard);

void BM_CheckPedidoTruco(benchmark::State& state) {
  const std::vector<BotView> views = MakeViews(0, 4096);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BotRules::CheckPedidoTruco(views[i]));
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckPedidoTruco);

}  // namespace
