/*
 * Turns what an OnlineGameController holds at the end of a match into Portuguese lines, working
 * each out from the controller on every call and storing nothing.
 */
#include "game/online/OnlineResultTexts.h"

#include "game/online/OnlineGameController.h"
#include "game/util/FormatterUtils.h"

namespace truco {

bool OnlineResultTexts::Won(const OnlineGameController& road) {
  const OnlineTable* table = road.table();
  return table && table->state().matchWinner == TrucoState::TeamOf(road.mySeat());
}

std::string OnlineResultTexts::Title(bool won) { return won ? "Você venceu!" : "Você perdeu!"; }

std::string OnlineResultTexts::Pot(const OnlineGameController& road) {
  // Tested before the step, so returned stakes are told as such even when the road is Done.
  if (road.settleState() == "refunded") return "As apostas foram devolvidas.";
  if (road.step() == OnlineGameController::Step::Done)
    return "Pote: " + FormatterUtils::ToStringNumber(road.pot()) + " moedas";
  if (road.step() == OnlineGameController::Step::Failed) return road.error();
  return "Aguardando o pagamento do pote...";
}

std::string OnlineResultTexts::Coins(const OnlineGameController& road) {
  // Below zero means not known yet; a balance of 0 is still shown.
  if (road.coinsBefore() < 0 || road.coinsAfter() < 0) return {};
  return "Moedas: " + FormatterUtils::ToStringNumber(road.coinsBefore()) + " -> " +
         FormatterUtils::ToStringNumber(road.coinsAfter());
}

}  // namespace truco
