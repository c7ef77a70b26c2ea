#pragma once
// What a seat has seen on the table in this hand: every card played face up.
// The match keeps only the running trick, as the table shows it; a player
// remembers the earlier tricks, and so must a bot that reasons about the
// cards still out. A covered card shows nothing and is remembered as a card
// played, not as which. The driver feeds it every event of the match; one
// memory serves every seat, since the table is public.

#include <array>
#include <cstdint>

#include "game/match/rules/Card.h"
#include "game/match/rules/TrucoAction.h"
#include "game/match/rules/TrucoState.h"

namespace truco {

class TableMemory {
 public:
  void Observe(const TrucoEvent& event);
  // The same, told directly by a driver that has no events.
  void Dealt(int handNumber);
  void Played(const Card& card, bool covered);
  void Observe(const TrucoEvents& events) {
    for (const TrucoEvent& e : events) Observe(e);
  }

  // The memory belongs to `state`'s hand and missed none of its plays.
  bool Matches(const TrucoState& state) const;

  int hand = 0;         // the hand these cards belong to (its number's low byte)
  int playedCount = 0;  // face up and face down
  int faceUpCount = 0;
  std::array<Card, 3 * kMaxSeats> faceUp{};
};

}  // namespace truco
