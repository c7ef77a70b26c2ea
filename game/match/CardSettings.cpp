/*
 * Passes a tap on the card to PlayCard by the card's id and logs it when refused; without a
 * controller or its controls the tap counts as refused.
 */
#include "game/match/CardSettings.h"

#include <string>

#include "game/match/ButtonsController.h"
#include "game/match/TrucoController.h"
#include "platform/engine/core/Debug.h"

namespace truco {

void CardSettings::OnButtonClick() {
  ButtonsController* controls = trucoController ? trucoController->buttonsController : nullptr;
  if (controls && controls->PlayCard(card.idCard)) return;
  engine::Debug::Log("OnButtonClick not allowed cardid=" + std::to_string(card.idCard) + " card=" +
                     card.GetCardStr());
}

}  // namespace truco
