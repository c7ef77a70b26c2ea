/*
 * Copies the class-wide menu settings into a separate MatchSettings value; validation builds that
 * same copy first, so it judges exactly what a match would receive.
 */
#include "game/match/DesafiosController.h"

namespace truco {

MatchSettings DesafiosController::MenuSettings() {
  MatchSettings s;
  s.qntPlayers = qntPlayers;
  s.melhorDe = melhorDe;
  s.modalidade = modalidade;
  s.campanha = campanha;
  s.dificuldade = dificuldade;
  s.localProfile = localProfile;
  s.partnerPictureCount = partnerPictureCount;
  s.cupRound = cupRound;
  s.cupOpponentTeam = cupOpponentTeam;
  return s;
}

std::string DesafiosController::ValidateSettings() { return MenuSettings().Validate(); }

}  // namespace truco
