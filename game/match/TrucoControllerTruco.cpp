// TrucoController: the calls the local seat may make, the debug overlay's
// edits, and the end of the match (its rewards).
#include "game/match/TrucoController.h"

#include <string>

#include "game/economy/Itens.h"
#include "game/match/rules/MatchRules.h"
#include "platform/engine/core/Debug.h"

namespace truco {

using engine::Debug;

bool TrucoController::LocalPlayerCanTruco() const {
  const int me = LocalSeat();
  return Awaits(me) && state_.phase == TrucoPhase::Play && state_.CanCallTruco(me);
}

void TrucoController::DebugScore(int team1, int team2) {
  state_.time01Point = team1;
  state_.time02Point = team2;
  // Before any card or call of a hand, the hand becomes the special hand the
  // scores call for, as if dealt with them (the lead goes back to the dealer's
  // choice: it moves on again when the hand starts).
  const int modalidade = settings().modalidade;
  const bool one = MeetsSpecialHandThreshold(team1, modalidade), two = MeetsSpecialHandThreshold(team2, modalidade);
  if (state_.phase != TrucoPhase::Play || state_.playedInHandCount != 0 || state_.trucoTeam != 0 ||
      state_.FinishedTricks() != 0 || one == two || awaiting_) {
    view().ShowScore();
    return;
  }
  state_.teamOnze = one ? 1 : 2;
  state_.jogadorComecou = state_.jogadorComecou == 0 ? state_.SeatCount() - 1 : state_.jogadorComecou - 1;
  state_.phase = TrucoPhase::SpecialHand;
  view().ShowScore();
}

void TrucoController::ForceResult(int team) {
  context->autoResult = true;
  forcedWinner_ = team;
}

// --- results ------------------------------------------------------------------

void TrucoController::EndMatch() {
  Debug::Log("StartNewGame winner canceling new game");
  matchOver_ = true;
  // The store and backend side is the caller's (rewards hook); the view shows the sums.
  RewardBase reward;
  const int goldBonus = GetPcoBonus() + 50, descBonus = 5;
  if (context->rewards.matchFinished) context->rewards.matchFinished();
  const bool won = state_.matchWinner == LocalTeam();
  if (won && context->rewards.pay) reward = context->rewards.pay(goldBonus, descBonus);
  view().ShowMatchEnd(reward, goldBonus, descBonus);
  if (won && settings().campanha != 0 && context->rewards.cupMatchWon) context->rewards.cupMatchWon();
}

int TrucoController::GetPcoBonus() const {
  const LocalTeamProfile& p = settings().localProfile;
  auto bonus = [](int avatar) { return Itens::GetPcoDefinition(avatar + 1).bonus; };
  switch (settings().qntPlayers) {
    case 1: return bonus(p.idAvatar);
    case 2: return bonus(p.idAvatar) + bonus(p.partnerSlot2);
    case 3: return bonus(p.idAvatar) + bonus(p.partnerSlot2) + bonus(p.partnerSlot3);
    default: return 0;
  }
}

}  // namespace truco
