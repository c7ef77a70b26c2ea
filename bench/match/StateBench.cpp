// The match as a pure value: whole hands per second per core with the bot
// rules at every seat (the automatic local player at seat 1), the memory
// allocations that costs, and the search's unit of work: clone a state in
// the middle of a hand and play it out to the hand's end.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "game/match/EngineRandomSource.h"
#include "game/match/rules/OfflineTable.h"
#include "platform/engine/core/Random.h"

namespace {

// Every allocation of the process is counted while `counting` is set.
std::atomic<long> allocations{0};
thread_local bool counting = false;

struct HandCounter final : truco::TrucoEventSink {
  long hands = 0;
  void OnEvent(const truco::TrucoEvent& e, const truco::TrucoState&) override {
    hands += e.kind == truco::TrucoEvent::HandEnded;
  }
};

truco::MatchConfig Config(int players) {
  truco::MatchConfig c;
  c.qntPlayers = players;
  c.melhorDe = 3;
  return c;
}

void BM_StateWholeHands(benchmark::State& state) {
  HandCounter counter;
  engine::Random generator(1);
  truco::EngineRandomSource random(generator);
  long allocated = 0;
  for (auto _ : state) {
    truco::OfflineTable table(Config(int(state.range(0))), random);
    table.sink = &counter;
    const long before = allocations.load();
    counting = true;
    table.PlayToEnd();
    counting = false;
    allocated += allocations.load() - before;
    if (table.refusals()) state.SkipWithError("a choice was refused");
  }
  state.counters["hands_per_s"] = benchmark::Counter(double(counter.hands), benchmark::Counter::kIsRate);
  state.counters["allocs_per_hand"] = counter.hands ? double(allocated) / double(counter.hands) : 0;
}
BENCHMARK(BM_StateWholeHands)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// 64 states a few actions into a hand, made before timing; each iteration
// clones one and plays it out to the end of its hand.
void BM_CloneAndPlayOutTheHand(benchmark::State& state) {
  engine::Random generator(7);
  truco::EngineRandomSource random(generator);
  std::vector<truco::TrucoState> starts;
  while (starts.size() < 64) {
    truco::OfflineTable table(Config(int(state.range(0))), random);
    table.Step();  // the deal
    for (int i = 0; i < int(starts.size() % 4) && table.state.phase == truco::TrucoPhase::Play; ++i) table.Step();
    if (table.state.phase == truco::TrucoPhase::Play) starts.push_back(table.state);
  }
  size_t next = 0;
  long playouts = 0;
  for (auto _ : state) {
    truco::OfflineTable table(Config(int(state.range(0))), random);
    table.state = starts[next++ % starts.size()];
    while (table.state.phase != truco::TrucoPhase::HandOver && table.Step()) {
    }
    benchmark::DoNotOptimize(table.state.time01Point);
    playouts++;
  }
  state.counters["playouts_per_s"] = benchmark::Counter(double(playouts), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CloneAndPlayOutTheHand)->Arg(1)->Arg(2)->Arg(3);

}  // namespace

void* operator new(std::size_t size) {
  if (counting) allocations++;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
