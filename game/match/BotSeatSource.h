#pragma once
// The bots of an offline table (every seat but the person's), as a seat
// source: each prompt is answered as the setup's level plays (BotLevel:
// the rule bots through SeatChoices, the easy turn, the search), or from a
// test's script on the seat (PlayerBehaviour::scriptedPlays and
// scriptedAnswers). A turn is taken at once (the table waited before it);
// a call is answered and the special hand decided a second after they are
// asked, as a person takes a moment. The draws each choice makes go to the
// observer. Main thread only.

#include "game/match/SeatSource.h"
#include "game/match/rules/TrucoAction.h"

namespace truco {

class PlayerBehaviour;

class BotSeatSource final : public SeatSource {
 public:
  static constexpr float kAnswerDelay = 1;

  void Prompt(TrucoController& controller, int seat, long prompt) override;
  // The action of bot `seat` now (it may act in the controller's state).
  static TrucoAction Decide(TrucoController& controller, int seat);

 private:
  static bool Scripted(TrucoController& controller, PlayerBehaviour& p, int seat, TrucoAction& out);
  static bool Search(TrucoController& controller, PlayerBehaviour& p, int seat, TrucoAction& out);
};

}  // namespace truco
