#pragma once
// One match's settings as the setup chose them: the table (players per team,
// best of, variant), the kind of match, who the local team is and, in the
// cup, which round it plays. The menu keeps its choices in
// DesafiosController's class-wide façade; a match copies them here once, when
// its screen is built, and reads nothing class-wide after that.

#include <string>

#include "game/match/rules/MatchConfig.h"

namespace truco {

// What the local store says about the local team (avatars are partner
// indexes, id - 1). The menu fills it from the store before the match.
struct LocalTeamProfile {
  int idAvatar = 0;
  std::string nickname = "Jogador";
  int level = 1;
  std::string urlAvatar;
  int partnerSlot2 = 1;  // avatar of the partner in slot 2
  int partnerSlot3 = 2;
};

struct MatchSettings {
  int qntPlayers = 3;  // per team
  int melhorDe = 3;
  int modalidade = 1;
  // The table as the rules play it.
  MatchConfig Config() const { return {.modalidade = modalidade, .qntPlayers = qntPlayers, .melhorDe = melhorDe}; }
  int campanha = 0;  // 0 ordinary, 2 cup
  int dificuldade = 2;  // BotLevel of the bots of an ordinary offline match
  LocalTeamProfile localProfile;
  // Size of the partner picture list (ordinary opponents are drawn below it).
  int partnerPictureCount = 130;
  // Offline cup: the stored round (0 round of sixteen .. 3 final) and the
  // opponent team number of that round's second slot.
  int cupRound = 0;
  int cupOpponentTeam = 0;

  // Empty when a match can be played with these; otherwise why not.
  std::string Validate() const;
};

}  // namespace truco
