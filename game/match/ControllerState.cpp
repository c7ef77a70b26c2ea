/*
 * Copies the running table into a TrucoState on which `seat` is the one to act. The copy is
 * independent of the controller, so working on it leaves the match alone. Lists are cut to the
 * fixed room of the state, and the answers of `seat` and its partners are adjusted to the phase.
 */
#include "game/match/ControllerState.h"

#include <algorithm>

#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"

namespace truco {

TrucoState ControllerState::Of(const TrucoController& tc, TrucoPhase phase, int seat) {
  TrucoState s(tc.settings().Config());
  s.phase = phase;
  s.handNumber = tc.handNumber();
  s.jogadorComecou = tc.jogadorComecou;
  s.jogadorDaVez = tc.jogadorDaVez;
  s.rodada = tc.rodada;
  // The count is capped before the copy, and the loop runs to the capped count, so a longer list
  // cannot write past the array.
  s.rodadasCount = std::int8_t(std::min<size_t>(tc.vencedoresRodada.size(), 3));
  for (int i = 0; i < s.rodadasCount; ++i) s.vencedoresRodada[i] = std::int8_t(tc.vencedoresRodada[i]);
  s.jogosCount = std::int8_t(std::min<size_t>(tc.vencedoresJogos.size(), 5));
  for (int i = 0; i < s.jogosCount; ++i) s.vencedoresJogos[i] = std::int8_t(tc.vencedoresJogos[i]);
  s.time01Point = tc.time01Point;
  s.time02Point = tc.time02Point;
  s.tentoPartida = tc.tentoPartida;
  s.timeVencedor = tc.timeVencedor;
  s.trucoId = tc.trucoId;
  s.trucoTeam = tc.trucoTeam;
  s.teamOnze = tc.teamOnze;
  s.manilhaGame = tc.manilhaGame;
  s.cardWinning = tc.cardWinning;
  s.time01cobriu = tc.time01cobriu;
  s.time02cobriu = tc.time02cobriu;
  s.tableCount = std::int8_t(std::min<size_t>(tc.listCardsOnTableCard.size(), kMaxSeats));
  for (int i = 0; i < s.tableCount; ++i) s.listCardsOnTableCard[i] = tc.listCardsOnTableCard[i];
  const int team = TrucoState::TeamOf(seat);
  for (int i = 0; i < std::min(tc.SeatCount(), kMaxSeats); ++i) {
    const PlayerBehaviour& p = *tc.players[i];
    TrucoSeat& out = s.seats[i];
    out.cardCount = std::int8_t(std::min<size_t>(p.pCards.size(), 3));
    for (int k = 0; k < out.cardCount; ++k) out.pCards[k] = p.pCards[k];
    out.pedidoTruco = std::int8_t(p.pedidoTruco);
    // An optional yes or no becomes a number: -1 for undecided, 0 for no, 1 for yes.
    out.decide11Hand = std::int8_t(p.decide11Hand.has_value() ? (*p.decide11Hand ? 1 : 0) : -1);
    out.trucoChecado = p.trucoChecado;
    out.botAgressivo = p.botAgressivo;
    const bool partner = p.idPlayer != seat && TrucoState::TeamOf(p.idPlayer) == team;
    if (phase == TrucoPhase::TrucoAnswer) {
      // The seat's own answer is cleared, even if it had one, so that it is due to answer. A
      // partner at -1 becomes 0 (run), while one who already accepted keeps 1. The other team is
      // copied as it stands.
      if (p.idPlayer == seat) out.pedidoTruco = -1;
      else if (partner && out.pedidoTruco < 0) out.pedidoTruco = 0;
    }
    if (phase == TrucoPhase::SpecialHand) {
      // The same for the special hand, except that an undecided partner counts as 1, playing it.
      if (p.idPlayer == seat) out.decide11Hand = -1;
      else if (partner && out.decide11Hand < 0) out.decide11Hand = 1;
    }
  }
  return s;
}

}  // namespace truco
