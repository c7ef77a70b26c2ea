#pragma once
// The store side of a match's result: a win's coins, experience and weekly
// score are added to the local store at once (so the local values always
// include the reward) and then handed to the backend seams, which a later
// part of the game connects; unset seams do nothing. Also the count of
// finished matches and the mark of a won cup match.

#include <functional>


namespace truco {

class MatchRewards {
 public:
  static constexpr const char* kGamesFinishedKey = "GamesFinished";

  // Backend and popup seams, each given the amount or the new total.
  inline static std::function<void(int amount)> addCurrency;        // currency "GO"
  inline static std::function<void(int score)> uploadScore;         // the weekly leaderboard
  inline static std::function<void(int experience)> uploadExperience;  // setting "descPoints"
  inline static std::function<void(int amount)> showGainCoins;      // the coins popup

  struct Balances {
    int coinsBefore = 0;
    int experienceBefore = 0;
  };

  // Pays a reward; returns the coins and experience from before it.
  static Balances Pay(int goldBonus, int descBonus);
  static void CountFinishedMatch();
  static int FinishedMatches();
};

}  // namespace truco
