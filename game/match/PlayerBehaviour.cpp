/*
 * Answers questions about one seat by reading the controller's context and state, and falls back
 * to seat 1, team 1 or empty cards when no controller is set.
 */
#include "game/match/PlayerBehaviour.h"

#include <string>

#include "game/match/rules/CardStrength.h"
#include "game/match/TrucoController.h"

namespace truco {

bool PlayerBehaviour::IsLocal() const {
  return idPlayer == (trucoController ? trucoController->context->localSeat : 1);
}

bool PlayerBehaviour::IsAlly() const {
  return idTeam == (trucoController ? trucoController->LocalTeam() : 1);
}

void PlayerBehaviour::Awake() {
  // A controller wired in before waking is kept; the search runs only when there is none.
  if (!trucoController) trucoController = engine::FindObjectOfType<TrucoController>();
}

std::array<std::string, 3> PlayerBehaviour::GetCards() const {
  std::array<std::string, 3> out;
  if (!trucoController || idPlayer < 1 || idPlayer > kMaxSeats) return out;
  // Seat numbers start at 1 and the state's array at 0, hence the range check above and the minus
  // one.
  const TrucoSeat& hand = trucoController->state().seats[idPlayer - 1];
  for (int i = 0; i < 3 && i < hand.cardCount; ++i) out[i] = hand.pCards[i].GetCardStr();
  return out;
}

std::string PlayerBehaviour::GetCardsStr() const {
  auto cards = GetCards();
  return cards[0] + "|" + cards[1] + "|" + cards[2];
}

}  // namespace truco
