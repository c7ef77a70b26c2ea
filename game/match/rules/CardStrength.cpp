/*
 * Reduces a card to one number so that tricks can be decided by comparing integers. Plain cards
 * keep their rank, 1 to 13, and manilhas get 20 to 23, so a manilha beats every plain card.
 */
#include "game/match/rules/CardStrength.h"

namespace truco {

bool IsManilhaRank(int number, int viraNumber, int modalidade) {
  if (number == viraNumber + 1) return true;
  // The cycle skips the ranks that are not in the deck.
  if (modalidade == PAULISTA_SUJO) {
    // After SETE (4) comes OITO (5), which is never dealt, so DAMA (8) takes its place; TRES wraps
    // round to QUATRO.
    return (viraNumber == SETE && number == DAMA) || (viraNumber == TRES && number == QUATRO);
  }
  if (modalidade == PAULISTA_LIMPO) return viraNumber == TRES && number == DAMA;
  return false;
}

int CardStrength(const Card& card, const Card& vira, int modalidade) {
  switch (modalidade) {
    case PAULISTA_SUJO:
    case PAULISTA_LIMPO:
      // Relies on the suit numbers: COPAS is 2, giving 22.
      if (IsManilhaRank(card.Number, vira.Number, modalidade)) return kManilhaOuros + card.Suit;
      return card.Number;
    case MINEIRO:
      if (card.Number == QUATRO && card.Suit == PAUS) return kZap;
      if (card.Number == SETE && card.Suit == COPAS) return kManilhaCopas;
      if (card.Number == AS && card.Suit == ESPADAS) return kManilhaEspadas;
      if (card.Number == SETE && card.Suit == OUROS) return kManilhaOuros;
      return card.Number;
    default:
      return 0;
  }
}

}  // namespace truco
