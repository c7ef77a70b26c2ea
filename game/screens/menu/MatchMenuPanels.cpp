/*
 * Fits a built match screen with menu panels by setting two hooks on its ButtonsController and
 * adding a contact button and a popup layer. ShowGainCoins later reaches that popup through
 * PrizePopup::instance.
 */
#include "game/screens/menu/MatchMenuPanels.h"

#include "game/screens/match/ButtonsController.h"
#include "game/screens/match/InterfaceController.h"
#include "game/screens/match/MatchScene.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/economy/PrizePopup.h"
#include "game/screens/menu/PanelContatoGame.h"
#include "game/screens/menu/RateUsPanel.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/ui/Button.h"

namespace truco {

using engine::Object;

void MatchMenuPanels::Attach(MatchScene& scene) {
  ButtonsController* controls = scene.buttonsController;
  InterfaceController* ui = scene.interfaceController;
  // Both controllers are needed; without either one the screen is left as it was.
  if (!controls || !ui) return;
  engine::Ref<RateUsPanel> rate(RateUsPanel::Build());
  // With no panel behind the Ref the hook answers false, so leaving is not held.
  controls->holdLeavingFromEndPanel = [rate] { return rate && rate->OfferOnLeaving(); };
  controls->openReport = [] { PanelContatoGame::Open(); };

  // Beside the exit button, with the other controls under every panel.
  Object* root = ui->gameObject();
  engine::Button* contact = UiBuilder::MakeButton(root, "btnContato", "Contato", UiColors::Gray(), {170, 66},
                                                  [controls] { controls->OnButtonOpenReport(); });
  UiBuilder::Place(contact->gameObject(), {0, 0}, {1670, 1034}, {170, 66});
  // Taking this panel's index puts the button just before it, and so beneath it. Indexes count
  // among siblings, hence the check for the same parent.
  if (ui->panelSinais && ui->panelSinais->parent() == root)
    contact->gameObject()->SetSiblingIndex(ui->panelSinais->GetSiblingIndex());

  // Over the match's panels, as in the menu.
  Object* popupLayer = UiBuilder::Layer("PrizePopupLayer", 340);
  PrizePopup::Build(popupLayer);
}

void MatchMenuPanels::ShowGainCoins(int amount) {
  // An amount of zero or less announces nothing.
  if (amount > 0 && PrizePopup::instance) PrizePopup::instance->ShowGainCoins(amount);
}

}  // namespace truco
