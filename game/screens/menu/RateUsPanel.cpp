/*
 * Builds the rating panel hidden and decides when leaving a match should show it. OfferOnLeaving
 * checks the showed flag and the count of finished matches, and then calls Show, which also has
 * ReviewAppManager prepare a request. OnClickYes uses that request for the launch, while the other
 * two buttons only hide the panel.
 */
#include "game/screens/menu/RateUsPanel.h"

#include "game/audio/SoundController.h"
#include "game/economy/MatchRewards.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/menu/MenuWidgets.h"
#include "game/screens/menu/ReviewAppManager.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;

RateUsPanel* RateUsPanel::Build() {
  Object* panel = nullptr;
  Object* layer = MenuWidgets::PopupLayer(kLayer, kSortingOrder, {1100, 640}, &panel);
  auto* self = layer->AddComponent<RateUsPanel>();
  MenuWidgets::Caption(panel, "Title", "Gostou do jogo?", 60, {0, 200}, {960, 90}, UiColors::Gold(), true);
  MenuWidgets::Caption(panel, "Line", "Avalie o Truco na loja e ajude outros jogadores a encontrá-lo.", 38, {0, 40},
                       {960, 160});
  UiBuilder::MakeButton(panel, "Yes", "Avaliar", UiColors::Green(), {380, 110}, [self] { self->OnClickYes(); })
      ->gameObject()->rectTransform().anchoredPosition = {210, -200};
  UiBuilder::MakeButton(panel, "No", "Agora não", UiColors::Gray(), {380, 110}, [self] { self->OnClickNo(); })
      ->gameObject()->rectTransform().anchoredPosition = {-210, -200};
  engine::Button* close =
      UiBuilder::MakeButton(panel, "Close", "X", UiColors::Red(), {84, 84}, [self] { self->OnClickClose(); });
  close->gameObject()->rectTransform().anchoredPosition = {500, 270};
  // The "X" is a sign, so it is kept out of translation.
  if (Object* mark = close->gameObject()->Find("Text")) mark->GetComponent<engine::Text>()->translate = false;
  // Built inactive; Show turns on this same layer, and IsShown reads its state.
  layer->SetActive(false);
  return self;
}

bool RateUsPanel::OfferOnLeaving() {
  if (showed) return false;
  // The count must be equal, not at least: with 2 finished matches the panel is due, with 1 or 3
  // it is not. test skips the count, but not the showed check above.
  if (!test && MatchRewards::FinishedMatches() != kOfferedAfterMatches) return false;
  Show();
  return true;
}

void RateUsPanel::Show() {
  gameObject()->SetActive(true);
  // Set here and not in OfferOnLeaving, so a direct Show uses up the offer as well.
  showed = true;
  SoundController::Play(GameSounds::clickStrong);
  // Prepared while the player reads, so yes launches without a wait.
  ReviewAppManager::instance()->DoRequestReviewInfo();
}

bool RateUsPanel::IsShown() const { return gameObject()->activeSelf(); }

void RateUsPanel::OnClickYes() {
  engine::Debug::Log("clicked rate us");
  SoundController::Play(GameSounds::clickNormal);
  ReviewAppManager::instance()->DoLaunchReview();
}

void RateUsPanel::OnClickNo() {
  SoundController::Play(GameSounds::clickNormal);
  // showed stays true, so the next OfferOnLeaving returns false and the player can leave.
  gameObject()->SetActive(false);
}

void RateUsPanel::OnClickClose() { OnClickNo(); }

}  // namespace truco
