/*
 * Keeps the whole bracket in Prefs, so an instance holds nothing but the coin. Begin seeds round
 * 1; after a match the caller stores the result and the update flag, and Advance fills the
 * following rounds through ProcessRound. The static readers work from the same stored slots.
 */
#include "game/cup/CupBracket.h"

#include "game/state/Prefs.h"
#include "game/util/Logg.h"

namespace truco {
namespace {

constexpr const char* kTag = "WorldCupController";

int Get(int round, int pos) {
  switch (round) {
    case 1: return Prefs::GetOitava(pos);
    case 2: return Prefs::GetQuarta(pos);
    case 3: return Prefs::GetSemi(pos);
    case 4: return Prefs::GetFinal(pos);
    default: return pos == 1 ? Prefs::GetWinner() : 0;
  }
}

void Set(int round, int pos, int team) {
  switch (round) {
    case 2: Prefs::SetQuarta(pos, team); break;
    case 3: Prefs::SetSemi(pos, team); break;
    case 4: Prefs::SetFinal(pos, team); break;
    default: Prefs::SetWinner(team); break;
  }
}

// Halves each round: 16, 8, 4, 2, then 1 for the winner.
int SlotsOf(int round) { return round >= 5 ? 1 : 16 >> (round - 1); }

}  // namespace

void CupBracket::SeedRoundOfSixteen() {
  for (int pos = 1; pos <= kTeams; ++pos) Prefs::SetOitava(pos, pos);
}

void CupBracket::Begin() {
  SeedRoundOfSixteen();
  Prefs::SetRound(1);
  Prefs::SetUpdateCopa(false);
  Prefs::SetVenceuCopa(false);
}

// The round of sixteen keeps its teams, as Begin writes them again.
void CupBracket::Reset() {
  Prefs::SetRound(0);
  Prefs::SetUpdateCopa(false);
  Prefs::SetVenceuCopa(false);
  Prefs::SetWinner(0);
  for (int pos = 1; pos <= 8; ++pos) Prefs::SetQuarta(pos, 0);
  for (int pos = 1; pos <= 4; ++pos) Prefs::SetSemi(pos, 0);
  for (int pos = 1; pos <= 2; ++pos) Prefs::SetFinal(pos, 0);
}

int CupBracket::Side() const { return Prefs::GetVenceuCopa() ? 1 : 2; }

void CupBracket::ProcessRound(int round) {
  // Round 1 has no predecessor to draw from, and Set would store it as the winner.
  if (round < 2 || round > kOver) return;
  const int previous = round - 1;
  Set(round, 1, Get(previous, Side()));
  // Slot 1 is settled by the player's result, so flips start at slot 2. For k = 3 the coin picks
  // slot 5 or 6 of the previous round.
  for (int k = 2; k <= SlotsOf(round); ++k) Set(round, k, Get(previous, flip_() == 0 ? 2 * k - 1 : 2 * k));
}

bool CupBracket::Advance() {
  bool advanced = false;
  // A defeat plays the bracket out to its end in one go.
  while (Prefs::GetUpdateCopa()) {
    if (Prefs::GetRound() >= kOver || Prefs::GetRound() <= 0) {  // no cup in play: nothing to advance
      Prefs::SetUpdateCopa(false);
      break;
    }
    Logg::LogInfo(kTag, "CheckCup Process new Round");
    const int round = Prefs::GetRound() + 1;
    Prefs::SetRound(round);
    ProcessRound(round);
    advanced = true;
    Logg::LogInfo(kTag, "CheckCup round=" + std::to_string(round));
    // A win in round 2 stops at 3; a defeat there keeps the flag and runs through 3, 4 and 5.
    if (Prefs::GetVenceuCopa() || round >= kOver) Prefs::SetUpdateCopa(false);
  }
  return advanced;
}

std::array<int, CupBracket::kTeams + 1> CupBracket::Lights() {
  std::array<int, kTeams + 1> level{};
  const int round = Prefs::GetRound();
  if (round <= 0) return level;
  // Rounds go upwards, so a team's later round overwrites its earlier one: a beaten
  // quarter-finalist stays at 2. Index 0 is unused.
  for (int r = 1; r <= std::min(round, kOver); ++r) {
    for (int pos = 1; pos <= SlotsOf(r); ++pos) {
      const int team = Get(r, pos);
      if (team >= 1 && team <= kTeams) level[static_cast<size_t>(team)] = r;
    }
  }
  return level;
}

bool CupBracket::PlayerWon() { return Prefs::GetRound() >= kOver && Prefs::GetWinner() == 1; }

int CupBracket::Opponent() {
  const int round = Prefs::GetRound();
  // Round 5 has no second slot, so a finished cup gives 0, as does no cup.
  return round >= 1 && round < kOver ? Get(round, 2) : 0;
}

std::array<int, CupBracket::kTeams> CupBracket::Slots(int round) {
  std::array<int, kTeams> slots{};
  if (round < 1 || round > kOver) return slots;
  for (int pos = 1; pos <= SlotsOf(round); ++pos) slots[static_cast<size_t>(pos - 1)] = Get(round, pos);
  return slots;
}

}  // namespace truco
