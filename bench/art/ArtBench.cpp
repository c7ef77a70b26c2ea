// Drawing and synthesis costs. Each iteration draws from scratch (a fresh
// library), so the figures are what a first request costs; later requests
// hit the cache and cost nothing.

#include <benchmark/benchmark.h>

#include "game/art/ArtLibrary.h"
#include "game/art/BadgeArt.h"
#include "game/art/CardArt.h"
#include "game/art/PortraitArt.h"
#include "game/art/TableArt.h"
#include "game/audio/GameSoundBank.h"
#include "platform/engine/draw/Painter.h"

namespace {

// Times the drawing of single pictures, of whole sets through the shared ArtLibrary, and the
// making of sounds and music. The single-picture benchmarks build a new Painter in each iteration
// and step through different inputs, so a figure is an average over many pictures. Those that use
// the library clear it in each iteration, as it would otherwise answer from its cache, and once
// more at the end so that nothing they drew stays behind.
void BM_CardFace(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    engine::Painter p(truco::CardArt::kWidth, truco::CardArt::kHeight);
    const int ranks[10] = {1, 2, 3, 4, 8, 9, 10, 11, 12, 13};
    // Forty iterations go through all pairs of rank and second value: i = 13 takes ranks[3], which
    // is 4, with 13 / 10 % 4 = 1.
    truco::CardArt::DrawFace(p, ranks[i % 10], (i / 10) % 4);
    benchmark::DoNotOptimize(p.ToSprite("card"));
    ++i;
  }
}
BENCHMARK(BM_CardFace)->Unit(benchmark::kMillisecond);

void BM_Portrait(benchmark::State& state) {
  int id = 1;
  for (auto _ : state) {
    engine::Painter p(truco::PortraitArt::kSize, truco::PortraitArt::kSize);
    truco::PortraitArt::DrawPartner(p, id, id % 4, id % 3 == 0 ? 2 : 1);
    benchmark::DoNotOptimize(p.ToSprite("portrait"));
    // Keeps id in 1 to 130: after 130 comes 130 % 130 + 1 = 1.
    id = id % 130 + 1;
  }
}
BENCHMARK(BM_Portrait)->Unit(benchmark::kMillisecond);

void BM_Badge(benchmark::State& state) {
  int level = 0;
  for (auto _ : state) {
    engine::Painter p(truco::BadgeArt::kSize, truco::BadgeArt::kSize);
    truco::BadgeArt::Draw(p, level);
    benchmark::DoNotOptimize(p.ToSprite("badge"));
    // Runs through levels 0 to 150, then starts again at 0.
    level = (level + 1) % 151;
  }
}
BENCHMARK(BM_Badge)->Unit(benchmark::kMillisecond);

void BM_Table(benchmark::State& state) {
  const auto& layouts = truco::TableLayout::All();
  int i = 0;
  for (auto _ : state) {
    engine::Painter p(truco::TableArt::kPictureWidth, truco::TableArt::kPictureHeight);
    truco::TableArt::Draw(p, layouts[i % layouts.size()], i % int(layouts.size()));
    benchmark::DoNotOptimize(p.ToSprite("table"));
    ++i;
  }
}
BENCHMARK(BM_Table)->Unit(benchmark::kMillisecond);

// What the match screen asks for at once: 40 faces, the back, one table.
void BM_MatchScreenArt(benchmark::State& state) {
  for (auto _ : state) {
    truco::ArtLibrary& art = truco::ArtLibrary::Shared();
    // Inside the loop on purpose: without it only the first iteration would draw.
    art.Clear();
    benchmark::DoNotOptimize(art.CardFaces());
    benchmark::DoNotOptimize(art.CardBack());
    benchmark::DoNotOptimize(art.Table(0));
  }
  truco::ArtLibrary::Shared().Clear();
}
// Real time makes the benchmark go by the wall clock instead of the main thread's CPU time, which
// would miss work done on other threads.
BENCHMARK(BM_MatchScreenArt)->Unit(benchmark::kMillisecond)->UseRealTime();

// Everything the program can draw, and what it weighs in memory.
void BM_AllArt(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    truco::ArtLibrary& art = truco::ArtLibrary::Shared();
    art.Clear();
    art.CardFaces();
    art.CardBack();
    for (int i = 0; i < 5; ++i) art.Table(i);
    art.Portraits();
    art.BotPhotos(false);
    art.BotPhotos(true);
    art.Badges();
    art.Signals();
    for (auto k : truco::IconArt::All()) art.Icon(k);
    for (auto k : {truco::FrameKind::Ally, truco::FrameKind::Enemy, truco::FrameKind::Special}) art.Frame(k);
    // Read while everything is still cached, before the next Clear; the counter reports the last
    // iteration's value, in units of 1024 * 1024 bytes.
    bytes = art.cachedBytes();
  }
  state.counters["MB"] = double(bytes) / 1048576.0;
  truco::ArtLibrary::Shared().Clear();
}
BENCHMARK(BM_AllArt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GameSounds(benchmark::State& state) {
  // One iteration makes all the sounds, so the figure is for the whole set, not for one sound.
  for (auto _ : state)
    for (int s = 0; s < truco::kGameSoundsCount; ++s) benchmark::DoNotOptimize(truco::GameSoundBank::MakeSound(s));
}
BENCHMARK(BM_GameSounds)->Unit(benchmark::kMillisecond);

void BM_Music(benchmark::State& state) {
  // The track comes from Arg below, which gives each one its own result.
  for (auto _ : state) benchmark::DoNotOptimize(truco::GameSoundBank::MakeMusic(int(state.range(0))));
}
BENCHMARK(BM_Music)->Arg(truco::mainMusic)->Arg(truco::inGameMusic)->Unit(benchmark::kMillisecond);

}  // namespace
