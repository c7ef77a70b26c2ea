#pragma once
// What a match is played as: the variant (`modalidade`), the players per team
// (`qntPlayers`) and the best-of (`melhorDe`). Checked here and nowhere else:
// the menu, the simulator and the client ask Problem() before a match starts.

#include <string>

#include "game/match/rules/Card.h"

namespace truco {

struct MatchConfig {
  int modalidade = PAULISTA_SUJO;  // DeckType
  int qntPlayers = 1;              // 1, 2 or 3 per team
  int melhorDe = 1;                // 1, 3 or 5 games

  static bool ValidModalidade(int v) { return v >= PAULISTA_SUJO && v <= MINEIRO; }
  static bool ValidQntPlayers(int v) { return v >= 1 && v <= 3; }
  static bool ValidMelhorDe(int v) { return v == 1 || v == 3 || v == 5; }
  static int DeckSize(int modalidade) { return modalidade == PAULISTA_LIMPO ? 24 : 40; }

  bool Valid() const { return ValidModalidade(modalidade) && ValidQntPlayers(qntPlayers) && ValidMelhorDe(melhorDe); }
  // Empty when the match can be played; otherwise every problem, named.
  std::string Problem() const;

  int Seats() const { return qntPlayers * 2; }
  int DeckSize() const { return DeckSize(modalidade); }
  // Games a team must win to take the match.
  int GamesToWin() const { return melhorDe / 2 + 1; }

  bool operator==(const MatchConfig&) const = default;
};

}  // namespace truco
