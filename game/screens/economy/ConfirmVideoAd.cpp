/*
 * Builds a hidden dialog with two buttons and keeps it reachable through `instance`, so that the
 * static Show can raise it from any panel. Confirming passes control to AdsManager and then hides
 * the dialog; closing only hides it. The dialog object is reused, not rebuilt, between questions.
 */
#include "game/screens/economy/ConfirmVideoAd.h"

#include "game/audio/SoundController.h"
#include "game/backend/AnalyticsManager.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/economy/AdsManager.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

// The component sits on the backdrop itself, so `popup` is its own object and hiding it hides the
// whole dialog.
ConfirmVideoAd* ConfirmVideoAd::Build(engine::Object* canvas) {
  engine::Object* root = UiBuilder::Backdrop(canvas, "ConfirmVideo");
  auto* self = root->AddComponent<ConfirmVideoAd>();
  self->popup = root;
  engine::Object* box = UiBuilder::Panel(root, "Panel", {1000, 560})->gameObject();
  UiBuilder::Label(box, "Title", "MOEDAS GRÁTIS", 56, {900, 90}, UiColors::Gold(), true)
      ->gameObject()->rectTransform().anchoredPosition = {0, 180};
  UiBuilder::Label(box, "Text", "Assista a um vídeo até o fim e ganhe 25 moedas.", 40, {900, 160})
      ->gameObject()->rectTransform().anchoredPosition = {0, 40};
  self->confirm = UiBuilder::MakeButton(box, "Confirm", "Assistir", UiColors::Green(), {340, 110},
                                        [self] { self->OnConfirm(); })->gameObject();
  self->confirm->rectTransform().anchoredPosition = {200, -160};
  self->close = UiBuilder::MakeButton(box, "Close", "Agora não", UiColors::Gray(), {340, 110},
                                      [self] { self->OnClose(); })->gameObject();
  self->close->rectTransform().anchoredPosition = {-200, -160};
  root->SetActive(false);
  instance = self;
  return self;
}

void ConfirmVideoAd::OnDestroy() {
  // Clears the pointer only if it is still this one: when a second dialog has been built,
  // destroying the first leaves the second registered.
  if (instance == this) instance = nullptr;
}

void ConfirmVideoAd::Show() {
  if (!instance) return;
  instance->popup->SetActive(true);
  instance->popup->SetAsLastSibling();  // over the panel that asked
}

void ConfirmVideoAd::Hide() { popup->SetActive(false); }

bool ConfirmVideoAd::Showing() const { return popup->activeInHierarchy(); }

void ConfirmVideoAd::OnConfirm() {
  SoundController::Play(clickNormal);
  AnalyticsManager::Raise("ShowRewardVideo");
  // With no advert loaded this only sets AdsManager's `lastResult`; the dialog closes either way.
  AdsManager::ShowRewardVideo();
  Hide();
}

void ConfirmVideoAd::OnClose() {
  SoundController::Play(clickNormal);
  Hide();
}

}  // namespace truco
