/*
 * Plays a match one action at a time: Step asks whoever is to act for a choice, reports the
 * numbers drawn for it, applies it and reports the resulting events. Shuffles, choices and Apply
 * share one random source, so the order of these steps decides which numbers each of them gets.
 */
#include "game/match/rules/OfflineTable.h"

#include <numeric>

namespace truco {

OfflineTable::OfflineTable(const MatchConfig& config, RandomSource& random) : state(config), random_(random) {}

DeckOrdering OfflineTable::Shuffle(int deckSize, RandomSource& random) {
  DeckOrdering o;
  o.size = std::uint8_t(deckSize);
  std::iota(o.order.begin(), o.order.begin() + deckSize, std::uint8_t(0));
  // Range excludes its upper end, so k = 40 swaps slot 39 with one of 0 to 39, itself included. A
  // single remaining slot needs no draw.
  for (int k = deckSize; k >= 2; --k) std::swap(o.order[random.Range(0, k)], o.order[k - 1]);
  return o;
}

TrucoAction OfflineTable::NextAction() {
  const int seat = state.CurrentSeat();
  if (seat == kChanceSeat) {
    DeckOrdering o = Shuffle(state.config.DeckSize(), random_);
    if (forcedUsed_ < forcedOrderings.size()) o = forcedOrderings[forcedUsed_++];
    return TrucoAction::MakeDeal(o);
  }
  // A player set for a seat goes before the table's own choices, even at seat 1.
  if (seat >= 1 && seat <= kMaxSeats && players[seat]) return players[seat]->Choose(state, seat, random_);
  if (seat == 1) return SeatChoices::AutoLocal(state.MakeSeatView(1), local, random_, draws_);
  return SeatChoices::Bot(state.MakeSeatView(seat), random_, draws_);
}

bool OfflineTable::Step() {
  if (state.IsOver()) return false;
  TrucoEvents draws;
  // Points at a local of this call, so it is cleared as soon as the choice is made.
  draws_ = &draws;
  const TrucoAction action = NextAction();
  draws_ = nullptr;
  if (sink)
    for (const TrucoEvent& e : draws) sink->OnEvent(e, state);
  const TrucoEvents events = state.Apply(action, random_);
  // A refused action changes nothing, so returning true would let PlayToEnd keep retrying from the
  // same state.
  if (!events.ok()) {
    refusals_++;
    return false;
  }
  for (int seat = 1; seat <= kMaxSeats; ++seat)
    if (players[seat]) players[seat]->Observe(events);
  if (sink)
    for (const TrucoEvent& e : events) sink->OnEvent(e, state);
  return !state.IsOver();
}

}  // namespace truco
