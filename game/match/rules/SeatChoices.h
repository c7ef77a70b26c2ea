#pragma once
// What the seats of an offline table choose, from each seat's view of the
// state and the bot rules alone: the bots (every seat but seat 1), and the automatic local
// player that stands in for the person at seat 1 in the simulator and the
// autoplay runs (it chooses as the bot rules would, and answers its
// partners' proposals and the special hand as a careful player does).
//
// A bot draws its number 0..99 from `random` each time it decides a turn
// (as the table's master would send it online); the local player draws when
// its rules consider a call and when it may cover a card that cannot take
// the trick. The same source serves the covers inside TrucoState::Apply, so
// the order of draws is part of a replay: each draw is added to `draws` (a
// Drew event) when given.

#include <functional>
#include <optional>

#include "game/match/rules/BotRules.h"
#include "game/match/rules/RandomSource.h"
#include "game/match/rules/TrucoState.h"

namespace truco {

class SeatChoices {
 public:
  // How a bot decides its turn from its view, its number drawn: the rule
  // bots' DecideTurn unless another level gives its own.
  using TurnRule = std::function<TurnDecision(const BotView&)>;
  // A bot seat's action now; the view is of the state's CurrentSeat(), not 1.
  static TrucoAction Bot(const TrucoSeatView& view, RandomSource& random, TrucoEvents* draws = nullptr,
                         const TurnRule* turn = nullptr);
  // What a bot in the person's team answers whatever its level: it plays
  // the special hand and leaves the answer to a call to the person (the
  // team's highest answer counts). Empty for other seats and phases.
  static std::optional<TrucoAction> PartnerRule(const TrucoSeatView& view);
  // A bot's turn as an action: a partner of the person proposes the call
  // it would make.
  static TrucoAction TurnAction(const TrucoSeatView& view, const TurnDecision& decision);

  // The automatic local player remembers whether it already considered a
  // call in this trick.
  struct LocalMemory {
    long turnKey = -1;
    bool trucoConsidered = false;
    int signalledHand = 0;  // the hand whose signal was sent
    bool operator==(const LocalMemory&) const = default;
  };
  // The action of a person's seat (seat 1 offline) now (it is the state's CurrentSeat()). On a team table
  // it first signals its strongest manilha to its partners, once a hand.
  static TrucoAction AutoLocal(const TrucoSeatView& view, LocalMemory& memory, RandomSource& random,
                               TrucoEvents* draws = nullptr);

  // The signal for the strongest manilha of `seat`'s hand (1 the zap, 2
  // copas, 3 espadas, 4 ouros), 0 without one.
  static int ManilhaSignal(const TrucoSeatView& view);
  // Whether the automatic local player hides a card that cannot take the
  // trick, given its draw 0..99.
  static bool CoversWith(int draw) { return draw < 50; }
};

}  // namespace truco
