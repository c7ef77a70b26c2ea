#pragma once
// The menu's settings for the coming match, for the whole program: the
// setup panel and the cup write them, a match screen copies them into its
// own MatchSettings when it is built (MenuSettings) and reads them no more.
// Settings that no match can be played with are refused with a clear
// message before anything starts. Main thread only.

#include <string>

#include "game/match/MatchSettings.h"

namespace truco {

class DesafiosController {
 public:
  inline static int qntPlayers = 3;
  inline static int melhorDe = 3;
  inline static int modalidade = 1;
  inline static int campanha = 0;
  // BotLevel of the offline bots (online and cup tables play the rule bots).
  inline static int dificuldade = 2;
  inline static LocalTeamProfile localProfile;
  // Size of the partner picture list (ordinary opponents are drawn below it).
  inline static int partnerPictureCount = 130;
  // Offline cup: the stored round (0 round of sixteen .. 3 final) and the
  // opponent team number of that round's second slot.
  inline static int cupRound = 0;
  inline static int cupOpponentTeam = 0;

  static MatchSettings MenuSettings();
  // Empty when the menu's settings can be played; otherwise why not.
  static std::string ValidateSettings();
};

}  // namespace truco
