/*
 * Turns trick results, points and finished games into decisions, keeping no state: the caller
 * passes in everything a rule needs and stores what comes back. Team numbers are 1 and 2
 * throughout, with 0 for a tie or no winner.
 */
#include "game/match/rules/MatchRules.h"

#include <algorithm>

namespace truco {

HandDecision DecideHand(std::span<const int> tricks) {
  int ties = 0, a = 0, b = 0;
  for (int t : tricks) {
    if (t == 0) ties++;
    else if (t == 1) a++;
    else if (t == 2) b++;
  }
  // Must come before the general tests below, which would see one win and a tie and pick team 1
  // even for 2, 1, 0, where team 2 won the first trick.
  if (a == 1 && b == 1 && ties == 1 && tricks.size() == 3) {
    if (tricks[0] == 1) return {1, true};
    if (tricks[0] == 2) return {2, true};
  }
  if (a >= 2 || (a == 1 && ties >= 1)) return {1, false};
  if (b >= 2 || (b == 1 && ties >= 1)) return {2, false};
  if (ties == 3) return {0, false};
  // Still open, winner -1: for example no tricks yet, a single trick, 1 then 2, or two ties.
  return {};
}

std::string_view TrucoTextValue(int trucoId, int modalidade) {
  switch (trucoId) {
    case 0: return "Truco";
    case 1: return "Seis";
    case 2: return modalidade == MINEIRO ? "Dez" : "Nove";
    case 3: return "Doze";
    default: return "";
  }
}

int BaseHandValue(int modalidade) { return modalidade == MINEIRO ? 2 : 1; }

int TrucoValueAfter(int trucoId, int modalidade, int tentoPartida) {
  if (modalidade == MINEIRO) {
    switch (trucoId) {
      case 1: return 4;
      case 2: return 6;
      case 3: return 10;
      case 4: return 12;
      default: return tentoPartida + 3;
    }
  }
  // The first call sets 3 whatever the hand was worth; later ones add 3 to the value passed in,
  // giving 6, 9 and 12.
  return trucoId == 1 ? 3 : tentoPartida + 3;
}

bool MeetsSpecialHandThreshold(int points, int modalidade) {
  return modalidade == MINEIRO ? points > 9 : points == 11;
}

bool ScoreAllowsTruco(int modalidade, int p1, int p2) {
  if (modalidade == MINEIRO) return p1 <= 9 && p2 <= 9;
  return p1 != 11 && p2 != 11;
}

int SpecialHandValue(int qntPlayers, int modalidade) {
  return qntPlayers == 3 && modalidade == MINEIRO ? 4 : 3;
}

int MatchWinner(std::span<const int> games, int melhorDe) {
  const auto j = std::count(games.begin(), games.end(), 1);
  const auto i = std::count(games.begin(), games.end(), 2);
  int need = 0;
  switch (melhorDe) {
    case 1: need = 1; break;
    case 3: need = 2; break;
    case 5: need = 3; break;
    default: return 0;
  }
  if (j >= need) return 1;
  if (i >= need) return 2;
  return 0;
}

int GameWinner(int p1, int p2) {
  // At least, not equal, because a hand can overshoot: 11 points plus a special hand worth 3 make
  // 14.
  if (p1 >= kGamePoints) return 1;
  if (p2 >= kGamePoints) return 2;
  return 0;
}

}  // namespace truco
