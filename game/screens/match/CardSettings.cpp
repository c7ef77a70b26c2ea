/*
 * Passes a tap to ButtonsController::PlayCard and logs the card when controls are missing or the
 * play is refused.
 */
#include "game/screens/match/CardSettings.h"

#include <string>

#include "game/screens/match/ButtonsController.h"
#include "platform/engine/core/Debug.h"

namespace truco {

void CardSettings::OnButtonClick() {
  if (controls && controls->PlayCard(card.idCard)) return;
  engine::Debug::Log("OnButtonClick not allowed cardid=" + std::to_string(card.idCard) + " card=" +
                     card.GetCardStr());
}

}  // namespace truco
