// The search bot's decision time at its default budget and its playouts per
// second, on positions taken from matches of the rule bots: 64 decision
// points with a choice (two legal actions or more) of the seats' own views.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/match/rules/OfflineTable.h"
#include "game/match/search/SearchBot.h"
#include "game/match/search/TableMemory.h"
#include "platform/engine/core/Random.h"

namespace truco {
namespace {

class Source final : public RandomSource {
 public:
  explicit Source(std::uint64_t seed) : rng_(seed) {}
  int Range(int min, int maxExclusive) override { return rng_.Range(min, maxExclusive); }

 private:
  engine::Random rng_;
};

// Remembers the table for itself and keeps positions where a seat chooses.
class Collector final : public SeatPlayer {
 public:
  struct Position {
    TrucoState state;
    TableMemory memory;
  };
  std::vector<Position>* out = nullptr;
  TableMemory memory;
  TrucoAction Choose(const TrucoState& s, int seat, RandomSource& random) override {
    if (s.LegalActions(seat).count > 1 && out->size() < 64 && random.Range(0, 4) == 0) out->push_back({s, memory});
    return SeatChoices::Bot(s.MakeSeatView(seat), random);
  }
  void Observe(const TrucoEvents& events) override { memory.Observe(events); }
};

std::vector<Collector::Position> Positions(int players) {
  std::vector<Collector::Position> positions;
  for (std::uint64_t seed = 1; positions.size() < 64; ++seed) {
    MatchConfig c;
    c.qntPlayers = players;
    Source random(seed);
    OfflineTable table(c, random);
    Collector collector;
    collector.out = &positions;
    table.players[2] = &collector;  // a bot seat; its positions are its own
    table.PlayToEnd();
  }
  return positions;
}

void SearchDecision(benchmark::State& state) {
  const auto positions = Positions(int(state.range(0)));
  std::int64_t iterations = 0, steps = 0;
  size_t i = 0;
  for (auto _ : state) {
    const auto& p = positions[i++ % positions.size()];
    SearchBot bot;
    benchmark::DoNotOptimize(bot.Decide(p.state, p.memory, p.state.CurrentSeat()));
    iterations += bot.LastStats().iterations;
    steps += std::int64_t(bot.LastStats().playoutSteps);
  }
  state.counters["ms_per_decision"] =
      benchmark::Counter(double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["playouts_per_s"] = benchmark::Counter(double(iterations), benchmark::Counter::kIsRate);
  state.counters["actions_per_s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(SearchDecision)->Arg(1)->Arg(2)->Arg(3)->ArgName("players")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace truco
