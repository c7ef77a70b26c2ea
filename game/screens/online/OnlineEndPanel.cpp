/*
 * Builds a hidden result dialog once and fills it from the match's controller whenever Show is
 * called. OnlineResultTexts supplies the title, pot and coin wording, while the panel picks the
 * sound. The two buttons only hide the panel and call onLobby or onMenu, so where they lead is up
 * to whoever sets those callbacks.
 */
#include "game/screens/online/OnlineEndPanel.h"

#include "game/audio/SoundController.h"
#include "game/online/OnlineGameController.h"
#include "game/online/OnlineResultTexts.h"
#include "game/screens/UiBuilder.h"
#include "game/util/FormatterUtils.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

OnlineEndPanel* OnlineEndPanel::Build(engine::Object* parent) {
  engine::Object* back = UiBuilder::Backdrop(parent, "EndPanel");
  auto* p = back->AddComponent<OnlineEndPanel>();
  engine::Object* box = UiBuilder::Panel(back, "Box", {1100, 720})->gameObject();
  p->title = UiBuilder::Label(box, "Title", "", 76, {1000, 110}, UiColors::Gold(), true);
  p->title->gameObject()->rectTransform().anchoredPosition = {0, 230};
  p->potText = UiBuilder::Label(box, "Pot", "", 40, {1000, 70}, UiColors::Cream(), true);
  p->potText->gameObject()->rectTransform().anchoredPosition = {0, 90};
  p->coinsText = UiBuilder::Label(box, "Coins", "", 36, {1000, 70}, UiColors::Cream());
  p->coinsText->gameObject()->rectTransform().anchoredPosition = {0, 0};
  engine::Button* menu = UiBuilder::MakeButton(box, "Menu", "Menu", UiColors::Gray(), {320, 100},
                                               [p] { p->OnButtonMenu(); });
  menu->gameObject()->rectTransform().anchoredPosition = {-220, -230};
  engine::Button* lobby = UiBuilder::MakeButton(box, "Lobby", OnlineResultTexts::kLobby, UiColors::Green(), {400, 100},
                                                [p] { p->OnButtonLobby(); });
  lobby->gameObject()->rectTransform().anchoredPosition = {220, -230};
  // The texts above are still empty at this point, so the panel stays hidden until Show fills
  // them.
  back->SetActive(false);
  return p;
}

// The road is read during the call and not kept, so the panel does not depend on it afterwards;
// later changes to it appear only after another Show.
void OnlineEndPanel::Show(const OnlineGameController& road) {
  const bool won = OnlineResultTexts::Won(road);
  SoundController::Play(won ? GameSounds::pointWin : GameSounds::pointLose);
  if (title) title->text = OnlineResultTexts::Title(won);
  if (potText) potText->text = OnlineResultTexts::Pot(road);
  if (coinsText) coinsText->text = OnlineResultTexts::Coins(road);
  gameObject()->SetActive(true);
}

void OnlineEndPanel::OnButtonLobby() {
  SoundController::Play(GameSounds::clickNormal);
  // Hidden before the callback, which may restart the session; nothing here touches the panel once
  // the callback has run.
  gameObject()->SetActive(false);
  if (onLobby) onLobby();
}

void OnlineEndPanel::OnButtonMenu() {
  SoundController::Play(GameSounds::clickNormal);
  gameObject()->SetActive(false);
  if (onMenu) onMenu();
}

}  // namespace truco
