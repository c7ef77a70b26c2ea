/*
 * Explains why a configuration cannot be played by running the same checks as Valid() and joining
 * the failures with "; ", so the text is empty exactly when Valid() is true.
 */
#include "game/match/rules/MatchConfig.h"

namespace truco {

std::string MatchConfig::Problem() const {
  std::string problems;
  auto add = [&](const std::string& p) { problems += (problems.empty() ? "" : "; ") + p; };
  if (!ValidQntPlayers(qntPlayers))
    add("qntPlayers=" + std::to_string(qntPlayers) + " (players per team must be 1, 2 or 3)");
  if (!ValidMelhorDe(melhorDe)) add("melhorDe=" + std::to_string(melhorDe) + " (best of must be 1, 3 or 5)");
  if (!ValidModalidade(modalidade))
    add("modalidade=" + std::to_string(modalidade) + " (variant must be 1, 2 or 3)");
  // The allowed seats follow from qntPlayers, so they are judged only once that is valid: 2 per
  // team allows bits 1 to 4.
  if (ValidQntPlayers(qntPlayers) && !ValidHumanSeats())
    add("humanSeats=" + std::to_string(humanSeats) + " (the person's seats must be seats of the table)");
  return problems;
}

}  // namespace truco
