#pragma once
// Two small games with hidden cards for the search's tests.
//
// Kuhn poker: cards 0 < 1 < 2, one each, ante 1; seat 0 passes or bets 1,
// seat 1 answers; a bet is called (bet) or folded (pass). Whether to call a
// bet is a truco answer in miniature: with the top card always, with the
// bottom card never.
//
// HighCards: cards 1..6, two each; seat 0 leads the first trick, the winner
// of a trick leads the next, the higher card wins; the reward is the share of
// the two tricks won. A seat's legal cards depend on its hidden hand, so the
// tree meets different legal actions in different sampled worlds.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/core/Random.h"

namespace truco::toy {

class KuhnPoker {
 public:
  enum Action : int { Pass = 0, Bet = 1 };

  KuhnPoker(int card0, int card1, std::vector<Action> history = {})
      : cards_{card0, card1}, history_(std::move(history)) {}

  int CurrentSeat() const { return int(history_.size()) % 2; }
  bool IsOver() const {
    const auto h = Text();
    return h == "pp" || h == "pbp" || h == "pbb" || h == "bp" || h == "bb";
  }
  void LegalActions(std::vector<Action>& out) const { out = {Pass, Bet}; }
  void Apply(Action a, engine::Random&) { history_.push_back(a); }
  std::uint64_t ObservedKey(Action a, int) const { return std::uint64_t(a); }

  // The viewer keeps its card; the other card is drawn from the two the
  // viewer does not hold, listed in card order, never from the real one.
  // `leak` keeps the real cards: a search that cheats, for the tests to catch.
  KuhnPoker Determinized(int viewer, engine::Random& rng) const {
    if (leak) return *this;
    std::vector<int> unseen;
    for (int c = 0; c < 3; ++c) {
      if (c != cards_[viewer]) unseen.push_back(c);
    }
    KuhnPoker world = *this;
    world.cards_[1 - viewer] = unseen[rng.Below(2)];
    return world;
  }
  Action PolicyAction(engine::Random& rng) { return Action(rng.Below(2)); }

  double Reward(int seat) const {
    const auto h = Text();
    int net0 = 0;  // seat 0's winnings
    if (h == "bp") net0 = 1;
    else if (h == "pbp") net0 = -1;
    else net0 = (h == "pp" ? 1 : 2) * (cards_[0] > cards_[1] ? 1 : -1);
    const int net = seat == 0 ? net0 : -net0;
    return (net + 2) / 4.0;
  }

  bool leak = false;

 private:
  std::string Text() const {
    std::string s;
    for (Action a : history_) s += a == Bet ? 'b' : 'p';
    return s;
  }
  std::array<int, 2> cards_;
  std::vector<Action> history_;
};

class HighCards {
 public:
  using Action = int;  // the card played

  HighCards(std::vector<int> hand0, std::vector<int> hand1) : hands_{hand0, hand1} {}

  int CurrentSeat() const { return seat_; }
  bool IsOver() const { return tricks_[0] + tricks_[1] == 2; }
  void LegalActions(std::vector<Action>& out) const { out = hands_[seat_]; }
  void Apply(Action card, engine::Random&) {
    auto& hand = hands_[seat_];
    hand.erase(std::find(hand.begin(), hand.end(), card));
    if (led_ < 0) {
      led_ = card;
      leader_ = seat_;
      seat_ = 1 - seat_;
      return;
    }
    const int winner = card > led_ ? seat_ : leader_;
    tricks_[winner]++;
    played_.push_back(led_);
    played_.push_back(card);
    led_ = -1;
    seat_ = winner;
  }
  std::uint64_t ObservedKey(Action card, int) const { return std::uint64_t(card); }

  HighCards Determinized(int viewer, engine::Random& rng) const {
    std::vector<int> unseen;
    for (int c = 1; c <= 6; ++c) {
      const auto& mine = hands_[viewer];
      const bool known = std::find(mine.begin(), mine.end(), c) != mine.end() ||
                         std::find(played_.begin(), played_.end(), c) != played_.end() || c == led_;
      if (!known) unseen.push_back(c);
    }
    Deck::ShuffleLike(unseen, rng);
    HighCards world = *this;
    auto& other = world.hands_[1 - viewer];
    for (auto& card : other) {
      card = unseen.back();
      unseen.pop_back();
    }
    return world;
  }
  Action PolicyAction(engine::Random& rng) {
    return hands_[seat_][rng.Below(std::uint32_t(hands_[seat_].size()))];
  }
  double Reward(int seat) const { return tricks_[seat] / 2.0; }

  // Plays `card` as the seat to act (for setting up positions).
  HighCards& Play(int card) {
    engine::Random unused;
    Apply(card, unused);
    return *this;
  }

 private:
  struct Deck {
    static void ShuffleLike(std::vector<int>& v, engine::Random& rng) {
      for (int k = int(v.size()); k >= 2; --k) std::swap(v[rng.Below(std::uint32_t(k))], v[k - 1]);
    }
  };
  std::array<std::vector<int>, 2> hands_;
  std::vector<int> played_;
  std::array<int, 2> tricks_{0, 0};
  int seat_ = 0;
  int leader_ = 0;
  int led_ = -1;
};

}  // namespace truco::toy
