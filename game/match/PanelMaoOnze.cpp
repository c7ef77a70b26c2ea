/*
 * Fills the three card pictures of a panel row from the controller's state, doing nothing without
 * a controller or for an index past its players.
 */
#include "game/match/PanelMaoOnze.h"

#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "platform/engine/ui/Image.h"

namespace truco {

void PanelMaoOnze::SetImage(int idPlayer) {
  if (!trucoController || idPlayer >= int(trucoController->players.size())) return;
  const TrucoSeat& hand = trucoController->state().seats[idPlayer];
  for (int k = 0; k < 3; ++k) {
    if (!imgCards[k]) continue;
    // Places past the seat's cardCount get a null sprite, so a shorter hand does not keep an
    // earlier picture.
    imgCards[k]->sprite =
        k < hand.cardCount ? trucoController->CardImage(int(hand.pCards[k].Number), int(hand.pCards[k].Suit)) : nullptr;
  }
}

}  // namespace truco
