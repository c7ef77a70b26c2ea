#include "game/match/EasyBotRules.h"

namespace truco {

TurnDecision EasyBotRules::DecideTurn(const BotView& view, std::uint32_t draw) {
  // A declined check skips every truco rule, as on the rule bots' second pass.
  BotView declined = view;
  declined.podeTrucar = 2;
  const CardChoice choice = BotRules::ChooseCard(declined);
  TurnDecision d;
  d.kind = TurnDecision::PlayCard;
  d.podeTrucar = 2;
  d.trucoChecado = view.trucoChecado;
  d.card = choice.card;
  d.rule = choice.rule;
  if ((draw & 1) != 0 && view.cardCount > 0) {
    d.card = int((draw >> 1) % std::uint32_t(view.cardCount));
    d.rule = "easy: a card at random";
  }
  return d;
}

}  // namespace truco
