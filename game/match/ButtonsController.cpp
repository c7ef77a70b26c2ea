/*
 * Turns presses on the match screen into actions of seat 1 and settles truco calls. Start ties the
 * buttons to the handlers. A call goes through ShowTrucoPanel, which starts WaitingTruco; that
 * task collects answers in each seat's pedidoTruco until the called team is complete, and
 * CheckTrucoAnswers then ends the hand, raises the stake, or opens a new wait for a raise. The
 * panels' visibility is itself state: waitingTruco reads it from the screen.
 */
#include "game/match/ButtonsController.h"

#include <string>

#include "game/match/BalloonController.h"
#include "game/match/DesafiosController.h"
#include "game/match/InterfaceController.h"
#include "game/match/MatchObserver.h"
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
  // A second Start must not add the listeners again: a toggle such as covering would then run
  // twice per press and cancel itself. Without an interface, connected_ stays false, so a later
  // Start can still connect.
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
  // The id is captured by value and counts from 1, so the first button sends signal 1.
  for (size_t i = 0; i < ui.sinaisButtons.size(); ++i)
    ui.sinaisButtons[i]->AddListener([this, id = int(i) + 1] { OnButtonCallSinal(id); });
  ui.btnRevanche->AddListener([this] { OnButtonRevanche(); });
}

// Gives each balloon the same time to stay; zero or less also hides it at once. Seats without a
// balloon are skipped.
void ButtonsController::CloseAllBalloons(float time) {
  if (!trucoController) return;
  for (PlayerBehaviour* seat : trucoController->players) {
    BalloonController* b = seat->ballonController;
    if (!b) continue;
    b->ballonTime = time;
    if (time <= 0) b->Hide();
  }
}

void ButtonsController::OnButtonTrucar() {
  CloseAllBalloons(0);
  trucoController->PlaySound(GameSounds::clickNormal);
  Debug::Log("OnButtonTrucar timeVencedor=" + std::to_string(trucoController->timeVencedor));
  // The press is checked here as well as on screen, since a button may still be pressed when the
  // rules no longer allow a call.
  if (!trucoController->LocalPlayerCanTruco()) {
    Debug::Log("Não pode trucar");
    return;
  }
  trucoController->Seat(1)->Truco(false, true);
}

void ButtonsController::OnButtonAceitarTruco() {
  interfaceController->panelTrucar->SetActive(false);
  trucoController->PlaySound(GameSounds::clickNormal);
  trucoController->Seat(1)->AnswerTruco(Accept);
}

void ButtonsController::OnButtonCorrerTruco() {
  interfaceController->panelTrucar->SetActive(false);
  trucoController->PlaySound(GameSounds::clickNormal);
  trucoController->Seat(1)->AnswerTruco(Run);
}

void ButtonsController::OnButtonAumentarTruco() {
  interfaceController->panelTrucar->SetActive(false);
  trucoController->PlaySound(GameSounds::clickNormal);
  trucoController->Seat(1)->AnswerTruco(Rise);
}

void ButtonsController::OnButtonAceitarTrucoPco() {
  trucoController->PlaySound(GameSounds::clickNormal);
  interfaceController->panelTrucarPco->SetActive(false);
  if (trucoController->observer()) trucoController->observer()->OnProposalAnswer(1, true);
  // The call is made by the partner whose turn it is, not by seat 1: accepting a proposal only
  // lets the partner go ahead.
  if (PlayerBehaviour* partner = trucoController->Seat(trucoController->jogadorDaVez)) partner->Truco(false, true);
}

void ButtonsController::OnButtonNegarTrucoPco() {
  trucoController->PlaySound(GameSounds::clickNormal);
  // The balloons are closed before seat 1 speaks, so that its own line is not closed with them.
  CloseAllBalloons(0);
  PlayerBehaviour* local = trucoController->Seat(1);
  local->PlayVoice(5);
  local->Say("Vamos com calma...", 3);
  interfaceController->panelTrucarPco->SetActive(false);
  if (trucoController->observer()) trucoController->observer()->OnProposalAnswer(1, false);
  // The turn is still the partner's, and the refusal has to set it going again or the table would
  // stand still.
  if (PlayerBehaviour* partner = trucoController->Seat(trucoController->jogadorDaVez))
    partner->CallArtificalInteligence();
}

void ButtonsController::OnButtonAceitaOnze() {
  interfaceController->panelOnze->SetActive(false);
  trucoController->Seat(1)->Decide11Hand(true, true);
  trucoController->PlaySound(GameSounds::clickNormal);
}

void ButtonsController::OnButtonRecusaOnze() {
  interfaceController->panelOnze->SetActive(false);
  trucoController->Seat(1)->Decide11Hand(false, true);
  trucoController->PlaySound(GameSounds::clickNormal);
}

void ButtonsController::OnButtonCorrer() {
  trucoController->PlaySound(GameSounds::clickNormal);
  PlayerBehaviour* local = trucoController->Seat(1);
  Debug::Log("trucoController.timeVencedor " + std::to_string(trucoController->timeVencedor));
  Debug::Log(std::string("trucoController.players[0].canDrop ") + (local->canDrop ? "true" : "false"));
  // Giving up needs a hand without a winner yet (timeVencedor is -1) and a seat that may drop
  // cards.
  if (trucoController->timeVencedor == -1 && local->canDrop) local->Correr();
}

void ButtonsController::OnButtonCobrir() {
  if (trucoController->jogadorDaVez != 1) {
    Debug::Log("Cobrir fail not jogadorDaVez");
    return;
  }
  trucoController->PlaySound(GameSounds::clickNormal);
  // Covering takes at least one finished trick and a team that has not covered in this hand. The
  // press is a toggle, so a second one takes it back. When it is refused, the flag stays as it was
  // and the screen is still brought in line with it.
  if (!trucoController->time01cobriu && trucoController->FinishedTricks() >= 1)
    trucoController->playerCobrindo = !trucoController->playerCobrindo;
  interfaceController->CheckPlayerCobrindo();
}

void ButtonsController::OnButtonOpenSinais() {
  trucoController->PlaySound(GameSounds::clickNormal);
  interfaceController->panelSinais->SetActive(!interfaceController->panelSinais->activeSelf());
}

void ButtonsController::OnButtonCallSinal(int idSinal) {
  trucoController->Seat(1)->Sinal(idSinal);
  if (trucoController->observer()) trucoController->observer()->OnSignal(1, idSinal);
  // This toggles the panel and does not simply close it, so the panel must be open when a signal
  // is sent; otherwise it would appear.
  interfaceController->panelSinais->SetActive(!interfaceController->panelSinais->activeSelf());
}

void ButtonsController::OnButtonSair(int action) {
  trucoController->PlaySound(GameSounds::clickNormal);
  // Action 0 closes the exit panel and stays in the match; any other value leaves it.
  if (action == 0) {
    interfaceController->panelExitGame->SetActive(false);
    return;
  }
  QuitGame();
}

void ButtonsController::OnButtonRevanche() {
  trucoController->PlaySound(GameSounds::clickNormal);
  engine::Engine::Current().scenes().LoadScene("GameScene");
}

void ButtonsController::OnButtonOpenConfigs() {
  trucoController->PlaySound(GameSounds::clickNormal);
  interfaceController->panelExitGame->SetActive(true);
}

void ButtonsController::OnButtonOpenReport() {
  trucoController->PlaySound(GameSounds::clickNormal);
  // The contact form belongs to the menus; its template is registered there.
}

void ButtonsController::QuitGame() {
  Debug::Log("QuitGame");
  engine::Engine::Current().scenes().LoadScene("GameMenu");
}

// --- the truco answer wait -------------------------------------------------

void ButtonsController::ShowTrucoPanel() {
  Debug::Log("ShowTrucoPanel");
  // The answer panel is for the person, so it opens only when team 2 called. When team 1 called,
  // the wait runs without it.
  const bool rivalCalled = trucoController->trucoTeam == 2;
  interfaceController->panelTrucar->SetActive(rivalCalled);
  // At trucoId 3 there is nothing left to raise to, so the button goes. It is set both ways
  // because an earlier call may have hidden it.
  interfaceController->btnAumentarTento->gameObject()->SetActive(trucoController->trucoId < 3);
  StartTask(WaitingTruco());
}

bool ButtonsController::waitingTruco() const { return interfaceController->panelWaitingTruco->activeSelf(); }

engine::Task ButtonsController::WaitingTruco() {
  // Old answers must go before the wait starts, or those of the previous call would count for this
  // one.
  ResetAnswerTruco();
  interfaceController->panelInvisible->SetActive(true);
  interfaceController->panelWaitingTruco->SetActive(true);
  co_await engine::WaitForSeconds(1);
  BotsAnswerTruco();
  Debug::Log("waiting truco answers");
  // The pause comes before the first check, so even when the bots have all answered the wait lasts
  // at least 1.5 seconds: 1 before they answer and 0.5 here.
  do {
    co_await engine::WaitForSeconds(0.5);
  } while (!HasPlayersAnsweredTruco());
  Debug::Log("All players answered truco");
  std::string answers = "TrucoAnswers=";
  const int team = trucoController->GetOppositeTrucoTeam();
  for (PlayerBehaviour* seat : trucoController->players)
    if (seat->idTeam == team) answers += " " + seat->internalName + "=" + std::to_string(seat->pedidoTruco);
  Debug::Log(answers);
  // The panels close before the answers are settled because a raise opens them again for the next
  // wait; closing them afterwards would hide that one.
  interfaceController->panelWaitingTruco->SetActive(false);
  interfaceController->panelInvisible->SetActive(false);
  interfaceController->panelTrucar->SetActive(false);
  CloseAllBalloons(3);
  CheckTrucoAnswers();
}

// Complete when no seat of the called team is left at None. Seats of the calling team stay at None
// and are not looked at.
bool ButtonsController::HasPlayersAnsweredTruco() const {
  const int team = trucoController->GetOppositeTrucoTeam();
  for (PlayerBehaviour* seat : trucoController->players)
    if (seat->idTeam == team && seat->pedidoTruco == None) return false;
  return true;
}

void ButtonsController::ResetAnswerTruco() {
  for (PlayerBehaviour* seat : trucoController->players) seat->pedidoTruco = None;
}

void ButtonsController::BotsAnswerTruco() {
  const int team = trucoController->GetOppositeTrucoTeam();
  auto& players = trucoController->players;
  // Starts at index 1 because index 0 is the person, whose answer comes from the buttons.
  for (size_t i = 1; i < players.size(); ++i) {
    PlayerBehaviour* seat = players[i];
    if (seat->idTeam != team) continue;
    // A partner of the local player leaves the answer to the person: the
    // highest answer of the team counts.
    if (seat->idTeam == 1)
      seat->pedidoTruco = Run;
    else
      seat->CheckPedidoTruco();
    Debug::Log("bot answer truco=" + std::to_string(seat->pedidoTruco) + " player=" + seat->internalName);
  }
}

// Picks the team's highest answer, in the order Run 0, Accept 1, Rise 2, and the index in players
// of the seat that gave it. With >= a tie goes to the later seat: if indexes 0 and 2 both hold
// Run, the result is {2, Run}. If the person at 0 accepts while the partner at 2 holds Run, it is
// {0, Accept}.
std::pair<int, int> ButtonsController::GetTrucoFinalAnswer() const {
  const int team = trucoController->GetOppositeTrucoTeam();
  const auto& players = trucoController->players;
  int seatIndex = 1, best = None;
  for (size_t i = 0; i < players.size(); ++i) {
    if (players[i]->idTeam != team) continue;
    if (players[i]->pedidoTruco >= best) {
      best = players[i]->pedidoTruco;
      seatIndex = int(i);
    }
  }
  return {seatIndex, best};
}

void ButtonsController::CheckTrucoAnswers() {
  // `seat` is an index into players, counted from 0, not a seat number for Seat(). An answer of
  // None matches no branch and changes nothing.
  auto [seat, answer] = GetTrucoFinalAnswer();
  if (answer == Run) {
    TrucoRun(seat);
  } else if (answer == Accept) {
    TrucoAccept(seat);
  } else if (answer == Rise) {
    // The controls never offer it, but a raise may still arrive (a network
    // command): it is ignored and the answer stands as the accept it holds,
    // instead of leaving the table waiting for ever.
    if (trucoController->trucoId >= 3) {
      Debug::Log("Error: cant rise anymore");
      TrucoAccept(seat);
      return;
    }
    TrucoRise(seat);
  }
}

void ButtonsController::TrucoRun(int index) {
  TrucoController& tc = *trucoController;
  PlayerBehaviour* seat = tc.players[index];
  Debug::Log("TrucoRun=" + seat->internalName);
  tc.playerJogou = true;
  seat->PlayVoice(6);
  seat->Say("To de boa!", 3);
  // The calling team wins the hand. Unlike an accept, trucoId and tentoPartida are left alone, so
  // the refused raise does not count.
  tc.timeVencedor = tc.trucoTeam;
  if (tc.observer()) tc.observer()->OnTrucoAnswer(seat->idPlayer, Run, tc.trucoId, tc.tentoPartida);
  // The wait that called this is among the tasks stopped: nothing below may wait.
  StopAllTasks();
  tc.StopAllTasks();
  Debug::Log("TrucoRun ContinueGame");
  // Comes after both stops, so that the continuation is not stopped along with the old tasks.
  tc.StartContinueGame(1);
}

void ButtonsController::TrucoAccept(int index) {
  TrucoController& tc = *trucoController;
  PlayerBehaviour* seat = tc.players[index];
  seat->PlayVoice(7);
  seat->Say("Desce então!", 3);
  // The step up must come before UpdateTrucoValues, and both before the observer is told, so that
  // it hears the new stake.
  tc.trucoId += 1;
  tc.UpdateTrucoValues();
  if (tc.observer()) tc.observer()->OnTrucoAnswer(seat->idPlayer, Accept, tc.trucoId, tc.tentoPartida);
  // If another seat has the turn, the trick has to be set going again; on seat 1's turn the table
  // waits for the person to play.
  if (tc.jogadorDaVez != 1) tc.StartJogarRodada(true);
  Debug::Log("TrucoAccept=" + seat->internalName + " trucoid=" + std::to_string(tc.trucoId) +
             " trucoTeam=" + std::to_string(tc.trucoTeam));
}

void ButtonsController::TrucoRise(int index) {
  TrucoController& tc = *trucoController;
  PlayerBehaviour* seat = tc.players[index];
  // The raiser's team becomes the caller, which turns the other team into the one that must
  // answer. If the person raises a call of team 2 at trucoId 1, trucoTeam becomes 1, trucoId 2,
  // and the next wait collects team 2's answers. The raise thus also accepts the earlier call.
  tc.trucoTeam = seat->idTeam;
  tc.trucoId += 1;
  tc.UpdateTrucoValues();
  seat->PlayVoice(std::min(tc.trucoId, 3));
  const std::string call(TrucoTextValue(tc.trucoId, trucoController->settings().modalidade));
  seat->Say("Eu retruco e peço " + call, 3);
  if (tc.observer()) {
    tc.observer()->OnTrucoAnswer(seat->idPlayer, Rise, tc.trucoId, tc.tentoPartida);
    tc.observer()->OnTrucoCall(seat->idPlayer, tc.trucoId, call);
  }
  Debug::Log("TrucoRise=" + seat->internalName + " trucoid=" + std::to_string(tc.trucoId) +
             " trucoTeam=" + std::to_string(tc.trucoTeam));
  // Last, because the new wait reads trucoTeam and trucoId and clears every answer, including the
  // raise just handled.
  ShowTrucoPanel();
}

}  // namespace truco
