/*
 * Creates the economy's panels on one canvas and ties them together through callbacks and shared
 * pointers, so the panels need not know each other's wiring. The Open functions go through each
 * panel's `instance` and do nothing when it is null.
 */
#include "game/screens/economy/EconomyPanels.h"

#include "game/economy/PurchaseManager.h"
#include "game/economy/RewardClaims.h"
#include "game/screens/economy/AdsManager.h"
#include "game/screens/economy/ConfirmVideoAd.h"
#include "game/screens/economy/Diaria.h"
#include "game/screens/economy/InappController.h"
#include "game/screens/economy/PacksController.h"
#include "game/screens/economy/PrizePopup.h"
#include "game/screens/economy/RechargeFreeCoin.h"

namespace truco {

void EconomyPanels::Build(engine::Object* canvas) {
  InappController* shop = InappController::Build(canvas);
  PacksController::Build(canvas);
  RechargeFreeCoin::Build(canvas);
  Diaria::Build(canvas);
  ConfirmVideoAd::Build(canvas);
  PrizePopup::Build(canvas);  // last: over the others
  // Looks the popup up at each grant instead of capturing it, so a grant with no popup registered
  // is ignored.
  RewardClaims::onGainCoins = [](int amount) {
    if (PrizePopup::instance) PrizePopup::instance->ShowGainCoins(amount);
  };
  // An advert is watched only after the player says yes to it.
  shop->onVideoButton = [] { ConfirmVideoAd::Show(); };
  // Must be set before LoadRewardedAd below, which switches this button off and, once an advert is
  // loaded, on.
  AdsManager::videoButton = shop->videoButton;
  PurchaseManager::RefreshIAPItems();
  AdsManager::LoadRewardedAd();
}

void EconomyPanels::OpenShop() {
  if (InappController::instance) InappController::instance->Show();
}

void EconomyPanels::OpenPacks() {
  if (PacksController::instance) PacksController::instance->OnOpenPanel(true);
}

void EconomyPanels::OpenFreeCoins() {
  if (RechargeFreeCoin::instance) RechargeFreeCoin::instance->Show();
}

}  // namespace truco
