#include "game/match/MatchSettings.h"

namespace truco {

std::string MatchSettings::Validate() const {
  std::string problems;
  auto add = [&](const std::string& p) { problems += (problems.empty() ? "" : "; ") + p; };
  if (qntPlayers < 1 || qntPlayers > 3)
    add("qntPlayers=" + std::to_string(qntPlayers) + " (players per team must be 1, 2 or 3)");
  if (melhorDe != 1 && melhorDe != 3 && melhorDe != 5)
    add("melhorDe=" + std::to_string(melhorDe) + " (best of must be 1, 3 or 5)");
  if (modalidade < 1 || modalidade > 3)
    add("modalidade=" + std::to_string(modalidade) + " (variant must be 1, 2 or 3)");
  if (campanha != 0 && campanha != 2) add("campanha=" + std::to_string(campanha) + " (must be 0 or 2)");
  return problems;
}

}  // namespace truco
