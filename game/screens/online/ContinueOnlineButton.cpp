/*
 * Offers the way back into a match whose seat is still held, as a button on the menu's home panel.
 * Refresh reads the seconds left from OnlineSession on each update and shows the button with a
 * countdown while there are some. A press resumes the session and loads the lobby.
 */
#include "game/screens/online/ContinueOnlineButton.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/audio/SoundController.h"
#include "game/screens/MessageManager.h"
#include "game/screens/QMTools.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/online/BadConnection.h"
#include "game/screens/online/OnlineSession.h"
#include "game/util/Logg.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace truco {

// Needs the menu to exist already, else it returns null. The component sits on the panel rather
// than on the button, so hiding the button doesn't stop the updates that must show it again.
ContinueOnlineButton* ContinueOnlineButton::Attach() {
  engine::Object* home = engine::FindByPath("MenuCanvas/PanelOffline");
  if (!home) return nullptr;
  auto* c = home->AddComponent<ContinueOnlineButton>();
  engine::Button* b = UiBuilder::MakeButton(home, "ContinueOnline", Label(60), UiColors::Gold(), {440, 80},
                                            [c] { c->OnButtonContinueOnline(); });
  b->gameObject()->rectTransform().anchoredPosition = {510, 355};
  c->button = b->gameObject();
  if (engine::Object* text = c->button->Find("Text")) c->label = text->GetComponent<engine::Text>();
  c->button->SetActive(false);
  return c;
}

// Rounds up, so 12.1 reads 13, and a negative value reads 0.
std::string ContinueOnlineButton::Label(double seconds) {
  return "Voltar à partida (" + std::to_string(int(std::ceil(std::max(0.0, seconds)))) + " s)";
}

void ContinueOnlineButton::Start() { Refresh(); }

void ContinueOnlineButton::Update() { Refresh(); }

void ContinueOnlineButton::Refresh() {
  if (!button) return;
  const double left = OnlineSession::ContinueSecondsLeft();
  button->SetActive(left > 0);
  if (label && left > 0) label->text = Label(left);
}

void ContinueOnlineButton::OnButtonContinueOnline() {
  SoundController::Play(GameSounds::clickNormal);
  // Hidden for the attempt; if that fails with seconds still left, the next Refresh brings it
  // back.
  if (button) button->SetActive(false);
  if (!OnlineSession::ContinueMatch()) {
    SoundController::Play(GameSounds::denied);
    MessageManager::Show(BadConnection::Words(ConnectionLoss::Expired));
    return;
  }
  Logg::LogInfo("ContinueOnlineButton", "back to the match through the lobby");
  QMTools::LoadScene("OnlineLobby");
}

}  // namespace truco
