/*
 * Counts the plays of one hand, stores the cards shown face up, and tells whether that record fits
 * a given match state.
 */
#include "game/match/search/TableMemory.h"

namespace truco {

void TableMemory::Observe(const TrucoEvent& e) {
  if (e.kind == TrucoEvent::Dealt) Dealt(e.hand);
  if (e.kind == TrucoEvent::Played) Played(e.card, e.covered);
}

void TableMemory::Dealt(int handNumber) {
  hand = std::uint8_t(handNumber);
  playedCount = 0;
  faceUpCount = 0;
}

void TableMemory::Played(const Card& card, bool covered) {
  // Checking the total also guards faceUpCount, which never exceeds playedCount.
  if (playedCount >= int(faceUp.size())) return;
  playedCount++;
  if (!covered) faceUp[faceUpCount++] = card;
}

bool TableMemory::Matches(const TrucoState& state) const {
  // Events carry the hand number in a byte.
  if (hand != std::uint8_t(state.handNumber)) return false;
  int played = 0;
  // A seat starts with three cards, so seats holding 2 and 3 add 1 + 0 = 1 play.
  for (int s = 0; s < state.SeatCount(); ++s) played += 3 - state.seats[s].cardCount;
  return played == playedCount;
}

}  // namespace truco
