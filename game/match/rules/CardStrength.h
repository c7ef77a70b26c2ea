#pragma once
// The strength of a card in a trick for each variant: the higher value wins.
// Paulista: the rank after the turned card (vira) in the deck's cycle of
// ranks is the manilha rank, and manilhas rank by suit. Mineiro: four fixed
// manilhas, the turned card does not matter.

#include "game/match/rules/Card.h"

namespace truco {

// Strength of a manilha by suit: OUROS 20, ESPADAS 21, COPAS 22, PAUS 23.
inline constexpr int kManilhaOuros = 20;
inline constexpr int kManilhaEspadas = 21;
inline constexpr int kManilhaCopas = 22;
inline constexpr int kZap = 23;

// Strength of `card` given the turned card; 0 for any other `modalidade`.
int CardStrength(const Card& card, const Card& vira, int modalidade);

// True when `number` is the manilha rank for this turned card (Paulista).
bool IsManilhaRank(int number, int viraNumber, int modalidade);

}  // namespace truco
