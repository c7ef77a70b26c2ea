#pragma once
// One hand of a match as the search plays it: the match state with the
// search's entry points (InformationSetSearch). A world ends with its hand.
//
// - A sampled world keeps what the deciding seat knows (its cards, the
//   turned card, what the table showed, its team's hands in a special hand
//   its team decides) and redeals every other card from what it has not
//   seen (HiddenCards), so the real hidden cards never shape a decision.
// - The playout policy is the table's own: SeatChoices (the bot rules for
//   seats 2..6, the automatic local player for seat 1).
// - A hand's end is scored by the match odds of the new score (MatchOdds),
//   centred on the odds before the hand and scaled by what a first truco
//   would swing, so the exploration constant means the same at any score.

#include <cstdint>
#include <vector>

#include "game/match/rules/SeatChoices.h"
#include "game/match/rules/TrucoState.h"
#include "game/match/search/MatchOdds.h"
#include "game/match/search/TableMemory.h"
#include "platform/engine/core/Random.h"

namespace truco {

class TrucoSearchGame {
 public:
  using Action = TrucoAction;

  // What every world of one decision shares.
  struct Root {
    Root(const TrucoState& state, const TableMemory& memory, int viewer);
    const TableMemory* memory;
    int viewer;
    int hand;
    MatchOdds odds;
    double team1Before = 0.5;  // team 1's match odds before the hand's end
    double scale = 1;
  };

  TrucoSearchGame(const TrucoState& state, const Root& root) : state_(state), root_(&root) {}

  int CurrentSeat() const { return state_.CurrentSeat(); }
  bool IsOver() const;
  void LegalActions(std::vector<TrucoAction>& out) const;
  void Apply(const TrucoAction& action, engine::Random& rng);
  std::uint64_t ObservedKey(const TrucoAction& action, int viewer) const;
  TrucoSearchGame Determinized(int viewer, engine::Random& rng) const;
  TrucoAction PolicyAction(engine::Random& rng);
  double Reward(int seat) const;

  const TrucoState& state() const { return state_; }

  // What the seat to act may do, a second call in its turn left out.
  static void SeatActions(const TrucoState& state, std::vector<TrucoAction>& out);
  // Team 1's match odds in `state` (the match's end counts as won or lost).
  static double Team1Odds(const TrucoState& state, const MatchOdds& odds);
  // Card code for HiddenCards: one per rank and suit.
  static int CardCode(const Card& card) { return int(card.Number) * 4 + int(card.Suit); }

 private:
  TrucoState state_;
  const Root* root_;
  SeatChoices::LocalMemory local_;
};

}  // namespace truco
