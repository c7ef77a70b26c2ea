/*
 * Keeps one reward popup, built on first use, and shows or hides it by switching its backdrop on
 * and off. ShowGainCoins fills in the texts, activates the backdrop and plays the sound;
 * OnButtonClose only hides it, so the same objects serve the next reward.
 */
#include "game/screens/PrizePopup.h"

#include "game/art/ArtLibrary.h"
#include "game/audio/SoundController.h"
#include "game/screens/UiBuilder.h"
#include "game/util/FormatterUtils.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;

PrizePopup* PrizePopup::Instance() {
  if (PrizePopup* p = instance()) return p;
  return Spawn();
}

PrizePopup* PrizePopup::Spawn() {
  // This order is below the loading curtain (800) and the message dialog (900), so either one
  // covers a reward shown at the same time.
  Object* layer = UiBuilder::Layer("PrizePopup", kSortingOrder);
  Object* back = UiBuilder::Backdrop(layer);
  Object* p = UiBuilder::Panel(back, "Panel", {900, 620})->gameObject();
  engine::Text* title = UiBuilder::Label(p, "Title", "PARÁBENS GANHOU", 54, {820, 90}, UiColors::Gold(), true);
  title->gameObject()->rectTransform().anchoredPosition = {0, 220};
  engine::Image* coin = UiBuilder::Picture(p, "Coin", {160, 160});
  coin->sprite = ArtLibrary::Shared().Icon(IconKind::Coin);
  coin->preserveAspect = true;
  coin->gameObject()->rectTransform().anchoredPosition = {0, 70};
  engine::Text* amount = UiBuilder::Label(p, "Amount", "", 72, {820, 100}, UiColors::Cream(), true);
  amount->gameObject()->rectTransform().anchoredPosition = {0, -60};
  engine::Text* description = UiBuilder::Label(p, "Description", "Moedas", 40, {820, 60});
  description->gameObject()->rectTransform().anchoredPosition = {0, -130};
  engine::Button* ok = UiBuilder::MakeButton(p, "Close", "OK", UiColors::Green(), {320, 100});
  ok->gameObject()->rectTransform().anchoredPosition = {0, -230};

  // The layer sleeps until the fields are set, and the backdrop is switched off before it wakes,
  // so building the popup doesn't flash it on screen.
  layer->SetActive(false);
  auto* popup = layer->AddComponent<PrizePopup>();
  popup->popup = back;
  popup->txtTitle = title;
  popup->txtAmount = amount;
  popup->txtDescription = description;
  ok->AddListener([popup] { popup->OnButtonClose(); });
  back->SetActive(false);
  layer->SetActive(true);
  return popup;
}

// A call while the popup is open replaces the amount and doesn't add to it: 500 followed by 200
// reads 200. All three texts are written each time because the fields are public and may have been
// changed.
void PrizePopup::ShowGainCoins(int amount) {
  PrizePopup* p = Instance();
  p->txtTitle->text = "PARÁBENS GANHOU";
  p->txtAmount->text = FormatterUtils::ToStringNumber(amount);
  p->txtDescription->text = "Moedas";
  p->popup->SetActive(true);
  SoundController::Play(GameSounds::pointWin);
}

bool PrizePopup::IsShowing() {
  PrizePopup* p = instance();
  return p && p->popup && p->popup->activeSelf();
}

void PrizePopup::OnButtonClose() {
  SoundController::Play(GameSounds::clickNormal);
  if (popup) popup->SetActive(false);
}

}  // namespace truco
