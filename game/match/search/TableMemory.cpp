#include "game/match/search/TableMemory.h"

namespace truco {

void TableMemory::Observe(const TrucoEvent& e) {
  if (e.kind == TrucoEvent::Dealt) {
    hand = std::uint8_t(e.hand);
    playedCount = 0;
    faceUpCount = 0;
    return;
  }
  if (e.kind != TrucoEvent::Played || playedCount >= int(faceUp.size())) return;
  playedCount++;
  if (!e.covered) faceUp[faceUpCount++] = e.card;
}

bool TableMemory::Matches(const TrucoState& state) const {
  // Events carry the hand number in a byte.
  if (hand != std::uint8_t(state.handNumber)) return false;
  int played = 0;
  for (int s = 0; s < state.SeatCount(); ++s) played += 3 - state.seats[s].cardCount;
  return played == playedCount;
}

}  // namespace truco
