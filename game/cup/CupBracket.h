#pragma once
// The offline cup's bracket over the local store: sixteen teams of two, the
// player's team always team 1 in slot 1 of every round it reaches, the other
// fifteen bot teams whose matches are decided by a coin flip. Slots 2k - 1
// and 2k of a round send their winner to slot k of the next. Advancing after
// a lost match plays the rest of the cup out at once. The coin is injected
// so a seed gives the same cup every time. Main thread only.

#include <array>
#include <functional>

namespace truco {

class CupBracket {
 public:
  // 0 no cup; 1 round of sixteen; 2 quarter-finals; 3 semi-finals; 4 final; 5 over.
  static constexpr int kOver = 5;
  static constexpr int kTeams = 16;

  // 0 or 1, fairly.
  using CoinFlip = std::function<int()>;
  explicit CupBracket(CoinFlip flip) : flip_(std::move(flip)) {}

  // Slot n of the round of sixteen holds team n (written every time the panel opens).
  static void SeedRoundOfSixteen();
  // The cup's first round (after its settings are confirmed).
  static void Begin();
  // Clears every round and the cup's flags: the start panel shows again.
  static void Reset();

  // After a cup match (the update flag set): one round per match won, the
  // whole rest of the cup after a defeat. Nothing without the update flag.
  // Returns whether it advanced.
  bool Advance();
  // Fills the given round (2..5) from the one before; the slot-1 side is
  // slot 1 when the player won the last match, slot 2 otherwise.
  void ProcessRound(int round);

  // How far each team got, as the bracket lights it: 1 for every team in the
  // round of sixteen, 2 for the quarter-finalists ... 5 for the winner; 0
  // before the cup starts.
  static std::array<int, kTeams + 1> Lights();
  // Round 5 with team 1 as the winner.
  static bool PlayerWon();
  // The team in slot 2 of the round in play: the player's next opponent.
  static int Opponent();
  // The teams of a round's slots (round 1..4: 16, 8, 4, 2 slots; 5: the winner).
  static std::array<int, kTeams> Slots(int round);

 private:
  int Side() const;

  CoinFlip flip_;
};

}  // namespace truco
