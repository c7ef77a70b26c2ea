/*
 * Turns the state of the open online session into the texts of the lost-connection screen and
 * handles the way back to the menu. Start and Update both run Refresh, which reads the session's
 * controller afresh, picks the sentences through Words and Hint and writes them to the labels. No
 * state is kept here, so a change in the session shows without a notice.
 */
#include "game/screens/online/BadConnection.h"

#include "game/audio/SoundController.h"
#include "game/online/OnlineGameController.h"
#include "game/screens/QMTools.h"
#include "game/screens/online/OnlineSession.h"
#include "platform/engine/ui/Text.h"

namespace truco {

// The plain sentence stands after the switch, so None, Connection and a value without a case of
// its own all end there.
std::string BadConnection::Words(ConnectionLoss loss) {
  switch (loss) {
    case ConnectionLoss::RoomClosed: return "A mesa foi fechada.";
    case ConnectionLoss::Replaced: return "A sua conta entrou nesta mesa em outro aparelho.";
    case ConnectionLoss::OutOfStep: return "A partida seguiu sem você: o seu jogo ficou fora de sincronia.";
    case ConnectionLoss::Unreachable: return "Não foi possível alcançar o servidor.";
    case ConnectionLoss::SeatRefused: return "A mesa não devolveu o seu lugar.";
    case ConnectionLoss::NoAnswer: return "A mesa parou de responder.";
    case ConnectionLoss::Expired: return "O tempo para voltar à partida acabou.";
    case ConnectionLoss::None:
    case ConnectionLoss::Connection: break;
  }
  return "A conexão com o servidor caiu.";
}

std::string BadConnection::Hint(bool canContinue) {
  return canContinue ? "No menu, o botão Voltar à partida devolve o seu lugar por até um minuto."
                     : "Volte ao menu e tente de novo.";
}

void BadConnection::Start() { Refresh(); }

void BadConnection::Update() { Refresh(); }

void BadConnection::Refresh() {
  OnlineSession* session = OnlineSession::Current();
  // Null when there is no session or it has no controller; the screen then shows the plain loss
  // and the hint to try again.
  const OnlineGameController* road = session ? session->controller() : nullptr;
  const ConnectionLoss loss = road ? road->lossKind() : ConnectionLoss::Connection;
  if (descriptionText) descriptionText->text = Words(loss);
  if (hintText) hintText->text = Hint(road && road->CanContinue());
}

void BadConnection::OnButtonBackToMenu() {
  SoundController::Play(GameSounds::clickNormal);
  // A seat that can still be taken back keeps its road for the menu's button.
  OnlineSession* session = OnlineSession::Current();
  // A session without a controller counts as one that can't continue, so it is closed too.
  if (session && !(session->controller() && session->controller()->CanContinue())) OnlineSession::Close();
  QMTools::LoadScene("GameMenu");
}

}  // namespace truco
