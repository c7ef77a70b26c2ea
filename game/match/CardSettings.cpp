#include "game/match/CardSettings.h"

#include <string>

#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "platform/engine/core/Debug.h"

namespace truco {

namespace {
const char* Bool(bool b) { return b ? "true" : "false"; }
}  // namespace

void CardSettings::OnButtonClick() {
  TrucoController& tc = *trucoController;
  const bool myTurn = tc.jogadorDaVez == 1;
  const bool notPlayed = !tc.playerJogou;
  const bool canDrop = CanDrop();
  if (myTurn && notPlayed && canDrop && tc.canStartGame) {
    tc.Seat(1)->UseCard(card, true);
    return;
  }
  engine::Debug::Log("OnButtonClick not allowed cardid=" + std::to_string(card.idCard) + " card=" +
                     card.GetCardStr() + " isMyTurn=" + Bool(myTurn) + " notPlayed=" + Bool(notPlayed) +
                     " canDrop=" + Bool(canDrop) + " trucoController.canStartGame=" + Bool(tc.canStartGame));
}

bool CardSettings::CanDrop() const {
  if (trucoController->context->autoResult) return true;
  const int t = trucoController->FinishedTricks();
  PlayerBehaviour* local = trucoController->Seat(1);
  const int h = local ? int(local->listCardsOnHandObjs.size()) : 0;
  return (t == 0 && h == 3) || (t == 1 && h == 2) || (t == 2 && h == 1);
}

}  // namespace truco
