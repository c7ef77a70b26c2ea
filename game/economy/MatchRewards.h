#pragma once
// The store side of a match's result: a win's coins, experience and weekly
// score are added to the local store at once (so the local values always
// include the reward) and then handed to the seams the application composes
// it with (the backend, the coins popup); unset seams do nothing. Also the
// count of finished matches.

#include <functional>

namespace truco {

class MatchRewards {
 public:
  static constexpr const char* kGamesFinishedKey = "GamesFinished";

  struct Balances {
    int coinsBefore = 0;
    int experienceBefore = 0;
  };

  // Backend and popup seams, each given the amount or the new total.
  struct Seams {
    std::function<void(int amount)> addCurrency;        // currency "GO"
    std::function<void(int score)> uploadScore;         // the weekly leaderboard
    std::function<void(int experience)> uploadExperience;  // setting "descPoints"
    std::function<void(int amount)> showGainCoins;      // the coins popup
    // Once the reward is in the store: the milestones it may have passed.
    std::function<void(const Balances& before, int goldBonus, int descBonus)> paid;
  };

  explicit MatchRewards(Seams seams = {}) : seams_(std::move(seams)) {}

  // Pays a reward; returns the coins and experience from before it.
  Balances Pay(int goldBonus, int descBonus) const;
  static void CountFinishedMatch();
  static int FinishedMatches();

 private:
  Seams seams_;
};

}  // namespace truco
