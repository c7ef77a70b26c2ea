/*
 * Translates presses on the match screen into actions of the local seat and hands them to
 * TrucoController::Submit through Propose. The answer handlers close their panel or play a click
 * and ignore the result, while PlayCard and OnButtonCallSinal act on a refusal. Covering is a flag
 * kept between presses: OnButtonCobrir flips it and the next accepted card clears it. Start has to
 * run after interfaceController is set and its buttons exist.
 */
#include "game/screens/match/ButtonsController.h"

#include <string>

#include "game/match/DesafiosController.h"
#include "game/screens/match/InterfaceController.h"
#include "game/match/rules/TrucoAction.h"
#include "game/audio/GameSounds.h"
#include "game/match/rules/MatchRules.h"
#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"

namespace truco {

using engine::Debug;

void ButtonsController::Start() {
  // A second run would add every listener twice, so one press would propose two actions or flip a
  // toggle back. Without an interface connected_ stays false, so a later call can still connect.
  if (connected_ || !interfaceController) return;
  connected_ = true;
  InterfaceController& ui = *interfaceController;
  ui.btnTrucar->AddListener([this] { OnButtonTrucar(); });
  ui.btnAceitarTruco->AddListener([this] { OnButtonAceitarTruco(); });
  ui.btnCorrerTruco->AddListener([this] { OnButtonCorrerTruco(); });
  ui.btnAumentarTento->AddListener([this] { OnButtonAumentarTruco(); });
  ui.btnAceitarTrucoPco->AddListener([this] { OnButtonAceitarTrucoPco(); });
  ui.btnNegarTrucoPco->AddListener([this] { OnButtonNegarTrucoPco(); });
  ui.panelOnzeButton01->AddListener([this] { OnButtonAceitaOnze(); });
  ui.panelOnzeButton02->AddListener([this] { OnButtonRecusaOnze(); });
  ui.btnCorrer->AddListener([this] { OnButtonCorrer(); });
  ui.btnCobrir->AddListener([this] { OnButtonCobrir(); });
  ui.btnSinais->AddListener([this] { OnButtonOpenSinais(); });
  for (size_t i = 0; i < ui.sinaisButtons.size(); ++i)
    ui.sinaisButtons[i]->AddListener([this, id = int(i) + 1] { OnButtonCallSinal(id); });
  ui.btnRevanche->AddListener([this] { OnButtonRevanche(); });
}

void ButtonsController::CloseAllBalloons(float time) {
  if (trucoController) trucoController->view().CloseBalloons(time);
}

// True when the controller took the action. The pointer is not tested here, so trucoController
// must be set before a press arrives.
bool ButtonsController::Propose(const TrucoAction& action) { return trucoController->Submit(action); }

void ButtonsController::OnButtonTrucar() {
  CloseAllBalloons(0);
  interfaceController->PlaySound(GameSounds::clickNormal);
  Debug::Log("OnButtonTrucar timeVencedor=" + std::to_string(trucoController->state().timeVencedor));
  // Asked before submitting, so a press at the wrong moment ends with a log line; by then the
  // balloons are already closed and the click has sounded.
  if (!trucoController->LocalPlayerCanTruco()) {
    Debug::Log("Não pode trucar");
    return;
  }
  Propose(TrucoAction::Make(TrucoAction::CallTruco, trucoController->LocalSeat()));
}

// The three answers to a call differ in the number they submit: Run is 0, Accept 1 and Rise 2.
// AutoPlayer maps the same numbers back to these buttons, so both places must change together.
void ButtonsController::OnButtonAceitarTruco() {
  interfaceController->panelTrucar->SetActive(false);
  interfaceController->PlaySound(GameSounds::clickNormal);
  Propose(TrucoAction::Make(TrucoAction::AnswerTruco, trucoController->LocalSeat(), Accept));
}

void ButtonsController::OnButtonCorrerTruco() {
  interfaceController->panelTrucar->SetActive(false);
  interfaceController->PlaySound(GameSounds::clickNormal);
  Propose(TrucoAction::Make(TrucoAction::AnswerTruco, trucoController->LocalSeat(), Run));
}

void ButtonsController::OnButtonAumentarTruco() {
  interfaceController->panelTrucar->SetActive(false);
  interfaceController->PlaySound(GameSounds::clickNormal);
  Propose(TrucoAction::Make(TrucoAction::AnswerTruco, trucoController->LocalSeat(), Rise));
}

// Proposals are answered with 1 for yes and 0 for no; the panel is left as it is here.
void ButtonsController::OnButtonAceitarTrucoPco() {
  interfaceController->PlaySound(GameSounds::clickNormal);
  Propose(TrucoAction::Make(TrucoAction::AnswerProposal, trucoController->LocalSeat(), 1));
}

void ButtonsController::OnButtonNegarTrucoPco() {
  interfaceController->PlaySound(GameSounds::clickNormal);
  Propose(TrucoAction::Make(TrucoAction::AnswerProposal, trucoController->LocalSeat(), 0));
}

// For the special hand 1 means play and 0 means run, matching the panel's two buttons.
void ButtonsController::OnButtonAceitaOnze() {
  interfaceController->panelOnze->SetActive(false);
  Propose(TrucoAction::Make(TrucoAction::DecideSpecialHand, trucoController->LocalSeat(), 1));
  interfaceController->PlaySound(GameSounds::clickNormal);
}

void ButtonsController::OnButtonRecusaOnze() {
  interfaceController->panelOnze->SetActive(false);
  Propose(TrucoAction::Make(TrucoAction::DecideSpecialHand, trucoController->LocalSeat(), 0));
  interfaceController->PlaySound(GameSounds::clickNormal);
}

void ButtonsController::OnButtonCorrer() {
  interfaceController->PlaySound(GameSounds::clickNormal);
  // Running away from a hand outside a call is an online table's rule; the
  // button is never shown offline.
  Debug::Log("OnButtonCorrer: not offered at this table");
}

void ButtonsController::OnButtonCobrir() {
  // Arming needs both the local seat's turn and a rule state that allows covering. Otherwise the
  // flag and the display stay as they were.
  if (!trucoController->Awaits(trucoController->LocalSeat()) ||
      !trucoController->state().CanCover(trucoController->LocalSeat())) {
    Debug::Log("Cobrir fail not jogadorDaVez");
    return;
  }
  interfaceController->PlaySound(GameSounds::clickNormal);
  // A second press takes the covering back.
  playerCobrindo = !playerCobrindo;
  trucoController->view().ShowCovering();
}

bool ButtonsController::PlayCard(int idCard) {
  // The armed flag alone is not enough: CanCover is asked again at the tap, because the state may
  // have moved on since arming. If covering is no longer allowed, the card is proposed face up.
  const bool covered = playerCobrindo && trucoController->state().CanCover(trucoController->LocalSeat());
  // A refused card leaves covering armed, so the next tap still goes face down. The result also
  // tells CardSettings whether to log the refusal.
  if (!Propose(TrucoAction::Make(TrucoAction::PlayCard, trucoController->LocalSeat(), idCard, covered))) return false;
  playerCobrindo = false;
  trucoController->view().ShowCovering();
  return true;
}

void ButtonsController::OnButtonOpenSinais() {
  interfaceController->PlaySound(GameSounds::clickNormal);
  interfaceController->panelSinais->SetActive(!interfaceController->panelSinais->activeSelf());
}

// Signal ids run from 1, as bound in Start. The panel is toggled afterwards, so a press inside the
// open panel closes it.
void ButtonsController::OnButtonCallSinal(int idSinal) {
  // On the person's turn the signal is part of the match (partners and a
  // replay see it); at any other time it is only shown.
  if (!Propose(TrucoAction::Make(TrucoAction::Signal, trucoController->LocalSeat(), idSinal))) trucoController->view().ShowSignal(trucoController->LocalSeat(), idSinal);
  interfaceController->panelSinais->SetActive(!interfaceController->panelSinais->activeSelf());
}

// Action 0 means stay, and any other value means leave. Leaving tries its ways in a fixed order:
// quit the game, let the end panel hold the player, call onLeave, and last load the menu.
void ButtonsController::OnButtonSair(int action) {
  interfaceController->PlaySound(GameSounds::clickNormal);
  if (action == 0) {
    // Staying also forgets the window's close request; otherwise a later leave would shut the game
    // instead of returning to the menu.
    quitOnLeave = false;
    interfaceController->panelExitGame->SetActive(false);
    return;
  }
  if (quitOnLeave) {
    engine::Engine::Current().Quit();
    return;
  }
  // The callback runs only while the end panel is showing, so leaving in the middle of a match
  // does not ask it.
  if (holdLeavingFromEndPanel && interfaceController->panelEndGame->activeSelf() && holdLeavingFromEndPanel()) return;
  if (onLeave) {
    interfaceController->panelExitGame->SetActive(false);
    onLeave();
    return;
  }
  QuitGame();
}

void ButtonsController::OnButtonRevanche() {
  interfaceController->PlaySound(GameSounds::clickNormal);
  // The rematch loads the match scene again rather than resetting the current one.
  engine::Engine::Current().scenes().LoadScene("GameScene");
}

void ButtonsController::OnButtonOpenConfigs() {
  interfaceController->PlaySound(GameSounds::clickNormal);
  interfaceController->panelExitGame->SetActive(true);
}

void ButtonsController::OnButtonOpenReport() {
  interfaceController->PlaySound(GameSounds::clickNormal);
  if (openReport) openReport();
}

void ButtonsController::QuitGame() {
  Debug::Log("QuitGame");
  engine::Engine::Current().scenes().LoadScene("GameMenu");
}

}  // namespace truco
