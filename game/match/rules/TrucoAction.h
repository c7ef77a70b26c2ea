#pragma once
// What a seat (or chance) does to a match, and what the match says back.
// Both are small plain values: an action travels between the clients of an
// online table and into a replay; the events are what an observer, the
// simulator's event lines and the screen read. Nothing here allocates.

#include <array>
#include <cstdint>

#include "game/match/rules/Card.h"

namespace truco {

// Seat number of chance: the deal is its move.
inline constexpr int kChanceSeat = 0;
inline constexpr int kMaxSeats = 6;
inline constexpr int kMaxDeckSize = 40;

// A deal's deck ordering: swaps i <-> order[i] on the natural-order deck.
struct DeckOrdering {
  std::array<std::uint8_t, kMaxDeckSize> order{};
  std::uint8_t size = 0;
  bool operator==(const DeckOrdering&) const = default;
};

struct TrucoAction {
  enum Kind : std::uint8_t {
    Deal,               // chance: `ordering`
    PlayCard,           // `card` = the card's idCard (its deal pass), `covered` face down
    CallTruco,          // call, or raise the level, on the seat's own turn
    ProposeTruco,       // a bot partner of the human asks the human to call
    AnswerProposal,     // the human: `answer` 1 call it, 0 not now
    AnswerTruco,        // `answer` 0 run, 1 accept, 2 raise
    DecideSpecialHand,  // `answer` 1 play the hand, 0 refuse it
    Signal,             // the seat on turn shows its partners signal `answer` (1..9); nothing changes
  };
  Kind kind = PlayCard;
  std::int8_t seat = 0;
  std::int8_t card = 0;
  std::int8_t answer = 0;
  bool covered = false;
  DeckOrdering ordering;  // Deal only

  static TrucoAction MakeDeal(const DeckOrdering& o) {
    TrucoAction a;
    a.kind = Deal;
    a.seat = kChanceSeat;
    a.ordering = o;
    return a;
  }
  // `answerOrCard`: the card's idCard for PlayCard, else the answer (or signal id).
  static TrucoAction Make(Kind kind, int seat, int answerOrCard = 0, bool covered = false) {
    TrucoAction a;
    a.kind = kind;
    a.seat = std::int8_t(seat);
    if (kind == PlayCard)
      a.card = std::int8_t(answerOrCard);
    else
      a.answer = std::int8_t(answerOrCard);
    a.covered = covered;
    return a;
  }
  bool operator==(const TrucoAction&) const = default;
};

// One thing that happened, named as the observer and the event lines name it.
struct TrucoEvent {
  enum Kind : std::uint8_t {
    Dealt,             // hand; the cards are the state's right after
    SpecialOffered,    // team
    SpecialDecision,   // seat, play
    SpecialResult,     // team, play
    Played,            // hand, trick, seat, card, covered
    TrucoCalled,       // seat, level (trucoId), the call's name from TrucoTextValue
    TrucoAnswered,     // seat, answer, level (after it), value (after it)
    TrickEnded,        // hand, trick, team (0 tied), seat (winning card's, 0 tied)
    HandEnded,         // hand, winner (0 nobody), value, team1, team2
    GameEnded,         // game, winner, team1, team2
    MatchEnded,        // winner, team1 (games), team2 (games)
    Drew,              // seat, draw (the kind), value: a number a rule or a seat's choice drew
    Aggressive,        // hand, trick, value (bit s-1 set: seat s plays aggressively)
    Proposed,          // seat: a bot partner asks the human to call
    ProposalAnswered,  // seat, play (1: the call is made)
    Signaled,          // seat, value (the signal's id)
  };
  // What a Drew event drew.
  enum Draw : std::uint8_t {
    kBotNumber,    // a bot's number 0..99 for its turn
    kCover,        // 0 or 1: whether a card that did not take the trick goes face down
    kLocalNumber,  // the automatic local player's number when it considers a call
    kLocalCover,   // the automatic local player's number when it may cover
  };
  static const char* DrawName(int draw);
  Kind kind = Dealt;
  std::int8_t hand = 0, trick = 0, seat = 0, team = 0, winner = 0, level = 0, answer = 0, game = 0, draw = 0;
  bool covered = false, play = false;
  std::int16_t value = 0, team1 = 0, team2 = 0;
  Card card;
};

// The events of one Apply, in order; `error` set (and nothing changed) when
// the action was refused.
struct TrucoEvents {
  static constexpr int kCapacity = 8;
  std::array<TrucoEvent, kCapacity> items{};
  int count = 0;
  const char* error = nullptr;

  bool ok() const { return error == nullptr; }
  const TrucoEvent* begin() const { return items.data(); }
  const TrucoEvent* end() const { return items.data() + count; }
  TrucoEvent& Add(TrucoEvent::Kind kind) {
    TrucoEvent& e = items[count < kCapacity ? count++ : kCapacity - 1];
    e = TrucoEvent{};
    e.kind = kind;
    return e;
  }
};

// The actions a seat may take now; at most 3 cards x face up/down + a call.
struct TrucoActions {
  static constexpr int kCapacity = 8;
  std::array<TrucoAction, kCapacity> items{};
  int count = 0;

  const TrucoAction* begin() const { return items.data(); }
  const TrucoAction* end() const { return items.data() + count; }
  bool empty() const { return count == 0; }
  void Add(const TrucoAction& a) {
    if (count < kCapacity) items[count++] = a;
  }
};

}  // namespace truco
