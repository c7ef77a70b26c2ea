/*
 * Plays seat 1 by reading the screen and pressing its buttons. Update turns the open panel, or
 * seat 1's turn, into a phase; Act builds a view of the table for that phase, asks SeatChoices for
 * one action and presses the matching control. The result then comes from the same button handlers
 * a person's press would reach. memory_ carries over from one choice to the next.
 */
#include "game/match/AutoPlayer.h"

#include "game/match/CardSettings.h"
#include "game/match/EngineRandomSource.h"
#include "game/match/InterfaceController.h"
#include "game/match/MatchObserver.h"
#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"

namespace truco {

void AutoPlayer::Update() {
  TrucoController* tc = trucoController;
  if (!tc || tc->matchOver() || tc->players.empty()) return;
  InterfaceController& ui = *interfaceController;
  PlayerBehaviour* me = tc->Seat(1);
  // Once seat 1 has decided, the panel may still be open: the check on decide11Hand prevents a
  // second press and lets the later tests run.
  if (ui.panelOnze->activeSelf() && !me->decide11Hand.has_value()) return Act(TrucoPhase::SpecialHand);
  // Tested before panelInvisible because the wait for truco answers shows both panels at once; the
  // other way round, seat 1 would never answer.
  if (ui.panelTrucar->activeSelf()) return Act(TrucoPhase::TrucoAnswer);
  if (ui.panelTrucarPco->activeSelf()) return Act(TrucoPhase::ProposalAnswer);
  if (ui.panelInvisible->activeSelf()) return;
  if (tc->jogadorDaVez == 1 && !tc->playerJogou && tc->canStartGame && me->canDrop) Act(TrucoPhase::Play);
}

TrucoSeatView AutoPlayer::LocalView(TrucoPhase phase) const {
  const TrucoController& tc = *trucoController;
  TrucoSeatView v;
  v.seat = 1;
  v.config = tc.settings().Config();
  v.phase = phase;
  v.handNumber = tc.handNumber();
  v.jogadorComecou = tc.jogadorComecou;
  v.jogadorDaVez = tc.jogadorDaVez;
  v.rodada = tc.rodada;
  // The view has room for three trick winners, so further entries are dropped.
  for (int t : tc.vencedoresRodada)
    if (v.rodadasCount < 3) v.vencedoresRodada[v.rodadasCount++] = std::int8_t(t);
  v.time01Point = tc.time01Point;
  v.time02Point = tc.time02Point;
  v.tentoPartida = tc.tentoPartida;
  v.timeVencedor = tc.timeVencedor;
  v.trucoId = tc.trucoId;
  v.trucoTeam = tc.trucoTeam;
  v.teamOnze = tc.teamOnze;
  v.manilhaGame = tc.manilhaGame;
  v.cardWinning = tc.cardWinning;
  v.time01cobriu = tc.time01cobriu;
  v.time02cobriu = tc.time02cobriu;
  // For the other seats the view normally holds just the number of cards, capped at three; faces
  // are copied for team 1 alone, and only in the special hand phase.
  for (int i = 0; i < tc.SeatCount() && i < kMaxSeats; ++i) {
    const PlayerBehaviour* seat = tc.players[i];
    v.cardCounts[i] = std::int8_t(std::min<size_t>(seat->pCards.size(), 3));
    // The team's hands are shown to its members while it decides its special hand.
    if (phase == TrucoPhase::SpecialHand && seat->idTeam == 1) {
      v.handShown[i] = true;
      for (int k = 0; k < v.cardCounts[i]; ++k) v.shownHands[i][k] = seat->pCards[k];
    }
  }
  const PlayerBehaviour* me = tc.Seat(1);
  v.handCount = v.cardCounts[0];
  for (int k = 0; k < v.handCount; ++k) v.hand[k] = me->pCards[k];
  v.trucoChecado = me->trucoChecado;
  v.botAgressivo = me->botAgressivo;
  return v;
}

void AutoPlayer::Act(TrucoPhase phase) {
  TrucoController& tc = *trucoController;
  InterfaceController& ui = *interfaceController;
  EngineRandomSource random(tc.rulesRandom());
  TrucoEvents draws;
  const TrucoSeatView view = LocalView(phase);
  const TrucoAction a = SeatChoices::AutoLocal(view, memory_, random, &draws);
  if (MatchObserver* o = tc.observer())
    for (const TrucoEvent& d : draws) o->OnDraw(d.seat, TrucoEvent::DrawName(d.draw), d.value);
  switch (a.kind) {
    case TrucoAction::DecideSpecialHand: (a.answer ? ui.panelOnzeButton01 : ui.panelOnzeButton02)->Press(); break;
    case TrucoAction::AnswerTruco:
      (a.answer == 2 ? ui.btnAumentarTento : a.answer == 1 ? ui.btnAceitarTruco : ui.btnCorrerTruco)->Press();
      break;
    case TrucoAction::AnswerProposal: (a.answer ? ui.btnAceitarTrucoPco : ui.btnNegarTrucoPco)->Press(); break;
    // Signals count from 1 and the buttons from 0: answer 3 presses sinaisButtons[2], whose
    // listener reports signal 3. The panel is opened first because the signal's handler toggles
    // it.
    case TrucoAction::Signal:
      ui.btnSinais->Press();
      ui.sinaisButtons[a.answer - 1]->Press();
      break;
    case TrucoAction::CallTruco: ui.btnTrucar->Press(); break;
    case TrucoAction::PlayCard: {
      const Card* wanted = view.HandCard(a.card);
      if (!wanted) break;
      // Covering is a state the table holds, so it has to be switched on before the card is
      // tapped.
      if (a.covered) ui.btnCobrir->Press();
      for (auto& ref : tc.listCardsOnMyHand) {
        engine::Object* o = ref.get();
        auto* settings = o ? o->GetComponent<CardSettings>() : nullptr;
        // The screen card is found by its face, and the loop ends at the first match so that one
        // choice taps one card.
        if (settings && settings->card.SameFace(*wanted)) {
          settings->OnButtonClick();
          return;
        }
      }
      break;
    }
    default: break;
  }
}

}  // namespace truco
