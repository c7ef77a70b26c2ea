#pragma once
// An offline match played on the pure state, with no engine and no waits:
// chance deals (a shuffle from the random source, or the next forced
// ordering), seat 1 is the automatic local player and every other seat a
// bot. The simulator runs matches on it and the benchmarks time it; the
// controller of the match screen drives the same state over time.

#include <array>
#include <span>

#include "game/match/rules/SeatChoices.h"
#include "game/match/rules/SeatPlayer.h"
#include "game/match/rules/TrucoState.h"

namespace truco {

// Who watches the events (the simulator's lines, a test, a replay).
class TrucoEventSink {
 public:
  virtual ~TrucoEventSink() = default;
  // `state` is the state right after the action that made the event.
  virtual void OnEvent(const TrucoEvent& event, const TrucoState& state) = 0;
};

class OfflineTable {
 public:
  OfflineTable(const MatchConfig& config, RandomSource& random);

  TrucoState state;
  SeatChoices::LocalMemory local;
  // Orderings dealt instead of shuffled ones, first hands first (the
  // shuffle is still drawn, so the draws after them stay the same).
  std::span<const DeckOrdering> forcedOrderings;
  TrucoEventSink* sink = nullptr;
  // Seats played by someone else, by seat number (unset: the table's own
  // choices); each is shown every event.
  std::array<SeatPlayer*, kMaxSeats + 1> players{};

  // The shuffle of Deck::GenerateShuffle: Fisher-Yates from the end.
  static DeckOrdering Shuffle(int deckSize, RandomSource& random);

  // The next action of whoever is to act, applied; false once the match is
  // over (or if a choice was refused, which counts in refusals()).
  bool Step();
  void PlayToEnd() {
    while (Step()) {
    }
  }
  // The next action, not applied.
  TrucoAction NextAction();
  int refusals() const { return refusals_; }

 private:
  RandomSource& random_;
  TrucoEvents* draws_ = nullptr;  // the choices' draws during NextAction
  size_t forcedUsed_ = 0;
  int refusals_ = 0;
};

}  // namespace truco
