/*
 * Adds a pot line, a coins line and a lobby button to the match's end panel, and refreshes both
 * lines while that panel is active. Wire has to come first, as it stores the pointers the rest
 * works with and builds the elements. The texts are asked from the road again each frame, so a
 * result that is still being reported updates on screen without any event.
 */
#include "game/screens/match/online/OnlineMatchEnd.h"

#include "game/audio/GameSounds.h"
#include "game/match/TrucoController.h"
#include "game/online/OnlineGameController.h"
#include "game/online/OnlineResultTexts.h"
#include "game/screens/QMTools.h"
#include "game/screens/match/InterfaceController.h"
#include "game/screens/match/MatchStyle.h"
#include "game/screens/match/MatchView.h"
#include "game/util/Logg.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;

// The view may be null, but the interface may not: Build goes straight to its end panel.
void OnlineMatchEnd::Wire(const OnlineGameController& road, TrucoController& controller, InterfaceController& ui,
                          MatchView* view) {
  road_ = &road;
  controller_ = &controller;
  ui_ = &ui;
  // The backend pays online: no rematch, no local reward lines.
  if (view) view->showsRewards = false;
  Build();
}

void OnlineMatchEnd::Build() {
  Object* panel = ui_->panelEndGame;
  // The pot line doubles as the mark of a finished build; without this check a second Wire would
  // stack another set of labels and another button on the panel.
  if (panel->Find("txtPot")) return;
  potText = MatchStyle::Label(panel, "txtPot", "", 38, {0, -95}, {900, 60}, MatchColors::Gold());
  coinsText = MatchStyle::Label(panel, "txtCoins", "", 32, {0, -160}, {900, 54}, MatchColors::Cream(), false);
  // The one way on: leaving mid-match forfeits, so the panel's "Sair" has no
  // match to leave; the lobby holds the way to the menu.
  if (Object* leave = panel->Find("btnSairEndGame")) leave->SetActive(false);
  Object* o = Object::Create("btnLobby", panel);
  o->AddComponent<engine::Image>();
  lobbyButton = o->AddComponent<engine::Button>();
  MatchStyle::Label(o, "Text", OnlineResultTexts::kLobby, 34, {0, 0}, {340, 96});
  MatchStyle::Place(o, {0, -318}, {420, 108});
  MatchStyle::StyleButton(lobbyButton, MatchColors::Green(), 34);
  // The listener holds this component's bare pointer, so the component has to live as long as the
  // button can be pressed.
  lobbyButton->AddListener([this] { OnButtonLobby(); });
}

void OnlineMatchEnd::LateUpdate() {
  if (!road_ || !ui_ || !ui_->panelEndGame->activeSelf()) return;
  const std::string pot = OnlineResultTexts::Pot(*road_), coins = OnlineResultTexts::Coins(*road_);
  if (potText->text != pot) potText->text = pot;
  if (coinsText->text != coins) coinsText->text = coins;
}

void OnlineMatchEnd::OnButtonLobby() {
  if (ui_) ui_->PlaySound(GameSounds::clickNormal);
  Logg::LogError("OnlineMatchEnd", "arrumar lobby");
  QMTools::LoadScene("OnlineLobby");
}

}  // namespace truco
