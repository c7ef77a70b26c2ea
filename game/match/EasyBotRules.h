#pragma once
// The easy level's turn: the rule bots' card choice without any truco of its
// own (no bluff, no pressing a strong hand), and one turn in two a card of the
// hand at random instead. Calls are answered and the special hand decided as
// the rule bots do, so only the turn differs. Thread-free.

#include <cstdint>

#include "game/match/rules/BotRules.h"
#include "game/match/rules/BotView.h"

namespace truco {

class EasyBotRules {
 public:
  // `draw` is a fresh number from the rules' random source.
  static TurnDecision DecideTurn(const BotView& view, std::uint32_t draw);
};

}  // namespace truco
