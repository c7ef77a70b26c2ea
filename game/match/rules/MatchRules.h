#pragma once
// The scoring side of the rules as plain functions: how a hand is decided from
// its trick results, what a hand is worth as truco climbs, when a team plays
// the special hand (eleven in Paulista, ten in Mineiro), and when a match is
// over. TrucoController calls these; it never re-implements them.

#include <span>
#include <string_view>

#include "game/match/rules/Card.h"

namespace truco {

inline constexpr int kGamePoints = 12;

// What the tricks decided; the words and sound that announce it are the
// screen's to choose.
struct HandDecision {
  int winner = -1;  // -1 the hand goes on, 0 nobody scores (three ties), 1 or 2
  // One trick each and a tied third: the first trick's winner takes the hand.
  bool byFirstTrick = false;
};

// Decides a hand from its finished tricks (1, 2, or 0 for a tie), first row of
// the table that matches: two tricks win; after a tie the first trick won
// decides; one trick each and a tied third goes to the first trick's winner.
HandDecision DecideHand(std::span<const int> vencedoresRodada);

// Name of the call made at truco level `trucoId`: "Truco", "Seis",
// "Nove"/"Dez" (Mineiro), "Doze"; empty for any other level.
std::string_view TrucoTextValue(int trucoId, int modalidade);

// What a hand is worth before any call: 2 in Mineiro, else 1.
int BaseHandValue(int modalidade);

// The hand's value once `trucoId` (already increased) is reached.
int TrucoValueAfter(int trucoId, int modalidade, int tentoPartida);

// A team with these points plays the special hand: exactly 11 in Paulista,
// more than 9 in Mineiro.
bool MeetsSpecialHandThreshold(int points, int modalidade);

// Calls are allowed only while no team is at the special-hand threshold.
bool ScoreAllowsTruco(int modalidade, int time01Point, int time02Point);

// Value of a special hand that is played.
int SpecialHandValue(int qntPlayers, int modalidade);

// Winner of the match so far from the finished games: 0 none, 1 or 2.
// An unknown best-of never ends the match.
int MatchWinner(std::span<const int> vencedoresJogos, int melhorDe);

// The game is over when a team has 12 or more; returns that team or 0.
// (Both teams cannot get there in one hand: only one team scores.)
int GameWinner(int time01Point, int time02Point);

}  // namespace truco
