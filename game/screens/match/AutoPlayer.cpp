/*
 * Turns the choice SeatChoices::AutoLocal makes into presses on the screen's own controls. Update
 * waits until the match expects the local seat, and Act then builds that seat's view, picks an
 * action, reports the random draws to the observer and presses. Act submits no action itself; the
 * listeners behind the controls do. memory_ carries over from one choice to the next.
 */
#include "game/screens/match/AutoPlayer.h"

#include "game/screens/match/CardSettings.h"
#include "game/match/EngineRandomSource.h"
#include "game/screens/match/InterfaceController.h"
#include "game/match/TrucoController.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"

namespace truco {

void AutoPlayer::Update() {
  TrucoController* tc = trucoController;
  if (!tc || tc->matchOver() || tc->players.empty() || !tc->Awaits(tc->LocalSeat())) return;
  Act();
}

void AutoPlayer::Act() {
  TrucoController& tc = *trucoController;
  InterfaceController& ui = *interfaceController;
  EngineRandomSource random(tc.rulesRandom());
  TrucoEvents draws;
  const TrucoSeatView view = tc.state().MakeSeatView(tc.LocalSeat());
  const TrucoAction a = SeatChoices::AutoLocal(view, memory_, random, &draws);
  tc.TellObserver(draws);
  switch (a.kind) {
    case TrucoAction::DecideSpecialHand: (a.answer ? ui.panelOnzeButton01 : ui.panelOnzeButton02)->Press(); break;
    case TrucoAction::AnswerTruco:
      (a.answer == 2 ? ui.btnAumentarTento : a.answer == 1 ? ui.btnAceitarTruco : ui.btnCorrerTruco)->Press();
      break;
    case TrucoAction::AnswerProposal: (a.answer ? ui.btnAceitarTrucoPco : ui.btnNegarTrucoPco)->Press(); break;
    case TrucoAction::Signal:
      ui.btnSinais->Press();
      // Signal answers count from 1 and the vector from 0, so answer 3 presses sinaisButtons[2].
      ui.sinaisButtons[a.answer - 1]->Press();
      break;
    case TrucoAction::CallTruco: ui.btnTrucar->Press(); break;
    case TrucoAction::PlayCard: {
      const Card* wanted = view.HandCard(a.card);
      if (!wanted) break;
      // Covering has to be armed before the tap, since ButtonsController::PlayCard reads the flag
      // while handling it.
      if (a.covered) ui.btnCobrir->Press();
      for (engine::Object* o : ui.canvasPlayerHand->children()) {
        auto* settings = o->IsDestroyed() ? nullptr : o->GetComponent<CardSettings>();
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
