#include "game/match/PanelMaoOnze.h"

#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "platform/engine/ui/Image.h"

namespace truco {

void PanelMaoOnze::SetImage(int idPlayer) {
  if (!trucoController || idPlayer >= int(trucoController->players.size())) return;
  const auto& hand = trucoController->players[idPlayer]->pCards;
  for (int k = 0; k < 3; ++k) {
    if (!imgCards[k]) continue;
    imgCards[k]->sprite = k < int(hand.size()) ? trucoController->CardImage(int(hand[k].Number), int(hand[k].Suit)) : nullptr;
  }
}

}  // namespace truco
