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
  // The seats a person decides, bit s for seat s: offline the person at
  // seat 1 alone; online every person's seat (each decided by its owner).
  unsigned humanSeats = 1u << 1;

  static bool ValidModalidade(int v) { return v >= PAULISTA_SUJO && v <= MINEIRO; }
  static bool ValidQntPlayers(int v) { return v >= 1 && v <= 3; }
  static bool ValidMelhorDe(int v) { return v == 1 || v == 3 || v == 5; }
  static int DeckSize(int modalidade) { return modalidade == PAULISTA_LIMPO ? 24 : 40; }

  bool Valid() const {
    return ValidModalidade(modalidade) && ValidQntPlayers(qntPlayers) && ValidMelhorDe(melhorDe) && ValidHumanSeats();
  }
  // Only seats of the table, and at least one.
  bool ValidHumanSeats() const {
    return humanSeats != 0 && (humanSeats & ~(((1u << (Seats() + 1)) - 1) & ~1u)) == 0;
  }
  // Empty when the match can be played; otherwise every problem, named.
  std::string Problem() const;

  int Seats() const { return qntPlayers * 2; }
  int DeckSize() const { return DeckSize(modalidade); }
  // Games a team must win to take the match.
  int GamesToWin() const { return melhorDe / 2 + 1; }

  bool IsHuman(int seat) const { return seat >= 1 && seat <= 6 && ((humanSeats >> seat) & 1u) != 0; }
  // Some seat of `team` (1: odd seats, 2: even) is a person's.
  bool TeamHasHuman(int team) const {
    for (int s = team == 1 ? 1 : 2; s <= 6; s += 2)
      if (IsHuman(s)) return true;
    return false;
  }
  // A bot whose team has a person: it proposes a call instead of calling,
  // and leaves the special hand and the answers to the person.
  bool IsHumanPartner(int seat) const { return !IsHuman(seat) && TeamHasHuman(seat % 2 == 1 ? 1 : 2); }
  // Every seat but seat 1 is a bot's: the offline table.
  bool OfflineSeating() const { return humanSeats == 1u << 1; }

  bool operator==(const MatchConfig&) const = default;
};

}  // namespace truco
