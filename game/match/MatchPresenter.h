#pragma once
// How the controller shows the match it drives: every picture, panel,
// notice, voice and sound of the match screen is made by the presenter (the
// screen's MatchView) from the state and the events; the controller only
// decides when. What takes time on the screen (a deal, a card flying, the
// table cleared) is a task the controller waits for. Without a presenter
// (the default) nothing shows and nothing takes time but the controller's
// own waits.

#include "game/match/MatchContext.h"
#include "game/match/rules/TrucoAction.h"
#include "platform/engine/core/Task.h"

namespace truco {

class MatchPresenter {
 public:
  virtual ~MatchPresenter() = default;
  // A new hand is about to be shown: the last one's pictures go, the score
  // and the call button show the state's.
  virtual void ClearForDeal() {}
  // The state's new hand arrives: the pile, a card to each seat in turn,
  // the turned card; the call button says whether a special hand is on.
  virtual engine::Task ShowDeal() { co_return; }
  // What an applied action says at once: voices, balloons, panels.
  virtual void ShowAction(const TrucoAction& /*action*/, const TrucoEvents& /*events*/, int /*levelBefore*/) {}
  // No seat shows its turn; then `seat` does.
  virtual void HideTurns() {}
  virtual void ShowTurn(int /*seat*/) {}
  // A card leaves its seat's hand and lands on the table.
  virtual engine::Task ShowPlay(const TrucoEvent& /*played*/) { co_return; }
  // A trick's end: the markers, its notice, the hand's notice when it
  // decided the hand (`hand` then the HandEnded event).
  virtual void ShowTrickEnd(const TrucoEvent& /*trick*/, const TrucoEvent* /*hand*/) {}
  // The trick's cards go to the pile, and with the hand over the seats' too.
  virtual engine::Task ClearTable(bool /*handOver*/) { co_return; }
  // The next trick begins (the cover control comes back).
  virtual void ShowNextTrick() {}
  // A call waits for its answers; then the answers are in.
  virtual void ShowTrucoWait() {}
  virtual void HideTrucoWait() {}
  virtual void ShowAnswerResolved(const TrucoEvent& /*answered*/) {}
  // The special hand waits for `team`'s decision; then it is decided.
  virtual void ShowSpecialHandOffer(int /*team*/) {}
  virtual void HideSpecialHand() {}
  // The cover control as the person left it (armed or not) and as the rules allow.
  virtual void ShowCovering() {}
  // The score as the state has it (after the debug overlay changed it).
  virtual void ShowScore() {}
  virtual void CloseBalloons(float /*seconds*/) {}
  // A signal only shown in `seat`'s balloon (the person's, off turn).
  virtual void ShowSignal(int /*seat*/, int /*signal*/) {}
  // The end panel; `reward` what a win paid (coins and experience before, the sums added).
  virtual void ShowMatchEnd(const MatchRewardSink::Balances& /*reward*/, int /*goldBonus*/, int /*descBonus*/) {}
};

}  // namespace truco
