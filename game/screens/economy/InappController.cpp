/*
 * Builds the shop as three layers under one root: the item list, the buy dialog and the no-funds
 * panel. Opening an item stores its id and price in `idItem` and `price`, which the info and buy
 * buttons then work from. Buying compares the price with the local balance, then either raises the
 * no-funds panel or asks the backend and reports its answer. Both video buttons end in
 * OnButtonVideo, which leaves the next step to a callback.
 */
#include "game/screens/economy/InappController.h"

#include "game/audio/SoundController.h"
#include "game/economy/PurchaseManager.h"
#include "game/screens/MessageManager.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/economy/PrizePopup.h"
#include "game/state/Prefs.h"
#include "game/util/Logg.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {
namespace {

constexpr const char* kCommonOdds =
    "Contém 2 cartas\nProbabilidades:\n80% Amador.\n15% Profissional.\n4% Mestre.\n1% Lendário.";

}  // namespace

// The order here is the left-to-right order of the buttons, and each id also forms an object name,
// "Buy_" plus the id, which Show uses to find the button again. A new id needs its text in
// InfoText as well, and the arrays and loops sized for 4.
const char* const InappController::kProducts[4] = {"tradiciona01", "especial01", "ultimate01", "legendary01"};

// An empty result doubles as the sign of an unknown id: OnButtonOpenBuyItem logs a warning on it.
std::string InappController::InfoText(const std::string& id) {
  if (id == "tradiciona01" || id == "especial01") return kCommonOdds;
  if (id == "ultimate01") return "Contém 2 cartas\nProbabilidades:\n0% Amador.\n70% Profissional.\n25% Mestre.\n5% Lendário.";
  if (id == "legendary01") return "Contém 2 cartas\nProbabilidades:\n0% Amador.\n0% Profissional.\n80% Mestre.\n20% Lendário.";
  return "";
}

InappController* InappController::Build(engine::Object* canvas) {
  engine::Object* root = engine::Object::Create("Shop", canvas);
  root->rectTransform().Stretch();
  auto* self = root->AddComponent<InappController>();
  engine::Object* back = UiBuilder::Backdrop(root, "Panel");
  self->panel = back;
  UiBuilder::Label(back, "Title", "LOJA", 64, {600, 100}, UiColors::Gold(), true)
      ->gameObject()->rectTransform().anchoredPosition = {0, 400};
  for (int i = 0; i < 4; ++i) {
    const std::string id = kProducts[i];
    // The click handler copies `id`, since the loop's string is gone by the time the player
    // clicks.
    engine::Button* b = UiBuilder::MakeButton(back, "Buy_" + id, PurchaseManager::GetTitle(id), UiColors::Blue(),
                                              {380, 300}, [self, id] { self->OnButtonOpenBuyItem(id); });
    // Four columns 420 apart, centred on 0: -630, -210, 210 and 630.
    b->gameObject()->rectTransform().anchoredPosition = {-630.f + 420.f * i, 60};
  }
  engine::Button* video = UiBuilder::MakeButton(back, "Video", "Assistir vídeo: +25 moedas", UiColors::Green(),
                                                {620, 110}, [self] { self->OnButtonVideo(); });
  video->gameObject()->rectTransform().anchoredPosition = {-300, -300};
  self->videoButton = video->gameObject();
  UiBuilder::MakeButton(back, "Close", "Fechar", UiColors::Gray(), {300, 110}, [self] { self->Hide(); })
      ->gameObject()->rectTransform().anchoredPosition = {400, -300};

  // Created after the item list and under the same root, so it lies over the list, and hiding the
  // root hides it too.
  engine::Object* dialog = UiBuilder::Backdrop(root, "BuyItem");
  self->buyDialog = dialog;
  engine::Object* box = UiBuilder::Panel(dialog, "Panel", {1000, 700})->gameObject();
  self->txtName = UiBuilder::Label(box, "Name", "", 56, {900, 100}, UiColors::Gold(), true);
  self->txtName->gameObject()->rectTransform().anchoredPosition = {0, 250};
  self->txtPrice = UiBuilder::Label(box, "Price", "", 52, {600, 90});
  self->txtPrice->gameObject()->rectTransform().anchoredPosition = {0, 120};
  self->panelInfo = UiBuilder::Panel(box, "PanelInfo", {800, 420})->gameObject();
  self->txtInfoDesc = UiBuilder::Label(self->panelInfo, "Desc", "", 36, {740, 380});
  UiBuilder::MakeButton(self->panelInfo, "Close", "OK", UiColors::Gray(), {200, 80}, [self] {
    SoundController::Play(clickNormal);
    self->panelInfo->SetActive(false);
  })->gameObject()->rectTransform().anchoredPosition = {0, -170};
  self->panelInfo->SetActive(false);
  UiBuilder::MakeButton(box, "Info", "Info", UiColors::Blue(), {220, 100}, [self] { self->OnButtonInfo(); })
      ->gameObject()->rectTransform().anchoredPosition = {-300, -200};
  self->btnBuy = UiBuilder::MakeButton(box, "Buy", "Comprar", UiColors::Green(), {300, 110}, [self] { self->OnButtonBuy(); });
  self->btnBuy->gameObject()->rectTransform().anchoredPosition = {0, -200};
  UiBuilder::MakeButton(box, "Close", "Fechar", UiColors::Gray(), {220, 100}, [self] { self->OnButtonCloseBuy(); })
      ->gameObject()->rectTransform().anchoredPosition = {300, -200};
  dialog->SetActive(false);

  engine::Object* nofunds = UiBuilder::Backdrop(root, "NoFunds");
  self->noFunds = nofunds;
  engine::Object* nbox = UiBuilder::Panel(nofunds, "Panel", {1000, 560})->gameObject();
  self->noFundsText = UiBuilder::Label(nbox, "Description", "", 40, {900, 220});
  self->noFundsText->gameObject()->rectTransform().anchoredPosition = {0, 80};
  UiBuilder::MakeButton(nbox, "Video", "Assistir vídeo", UiColors::Green(), {380, 110}, [self] {
    // Closes this panel first, then takes the same path as the shop's own video button.
    self->noFunds->SetActive(false);
    self->OnButtonVideo();
  })->gameObject()->rectTransform().anchoredPosition = {-220, -160};
  UiBuilder::MakeButton(nbox, "Close", "Fechar", UiColors::Gray(), {300, 110}, [self] {
    SoundController::Play(clickNormal);
    self->noFunds->SetActive(false);
  })->gameObject()->rectTransform().anchoredPosition = {240, -160};
  nofunds->SetActive(false);

  root->SetActive(false);
  // Registered only once all the widgets exist, so callers going through `instance` find every
  // pointer set.
  instance = self;
  return self;
}

void InappController::OnDestroy() {
  // A newer shop may already have taken the pointer; destroying the older one must not clear it.
  if (instance == this) instance = nullptr;
}

void InappController::Show() {
  // Titles follow the catalog, which arrives after sign-in.
  for (const char* id : kProducts) {
    // Buttons are found by name and a missing button or label is skipped, so renaming "Buy_" or
    // "Text" would leave stale titles without an error.
    if (engine::Object* b = panel->Find(std::string("Buy_") + id)) {
      if (auto* t = b->Find("Text") ? b->Find("Text")->GetComponent<engine::Text>() : nullptr) {
        t->text = PurchaseManager::GetTitle(id) + "\n" + std::to_string(PurchaseManager::GetPrice(id, "GO"));
      }
    }
  }
  // Hide switches off the root, so the root has to come back on before the list can be seen.
  gameObject()->SetActive(true);
  panel->SetActive(true);
}

void InappController::Hide() {
  SoundController::Play(clickNormal);
  gameObject()->SetActive(false);
}

void InappController::OnButtonOpenBuyItem(const std::string& id) {
  SoundController::Play(clickNormal);
  idItem = id;
  txtName->text = PurchaseManager::GetTitle(id);
  // Kept for OnButtonBuy, which checks this stored figure, the same one the player sees in the
  // dialog, and does not ask the catalog again.
  price = PurchaseManager::GetPrice(id, "");
  txtPrice->text = std::to_string(price);
  // Only logged: the dialog still opens, with an empty info text.
  if (InfoText(id).empty()) Logg::LogWarn("InappController", "InAppPurchased failed bundle=" + id);
  // Nothing is sold at a price nobody set.
  btnBuy->interactable = price > 0;
  // The info box may have been left open on the previous item, and its text is refreshed only by
  // OnButtonInfo.
  panelInfo->SetActive(false);
  buyDialog->SetActive(true);
}

void InappController::OnButtonInfo() {
  SoundController::Play(clickNormal);
  txtInfoDesc->text = InfoText(idItem);
  panelInfo->SetActive(true);
}

void InappController::OnButtonCloseBuy() {
  SoundController::Play(clickNormal);
  buyDialog->SetActive(false);
}

// Closes the dialog first, so each path out of here, whether no price, too few coins or a purchase
// sent, leaves it shut. `purchasing` is set only once a request really goes out, and either
// callback clears it.
void InappController::OnButtonBuy() {
  Logg::LogInfo("InappController", "OnButtonBuy idItem=" + idItem);
  buyDialog->SetActive(false);
  // Repeats the rule behind the disabled button, for calls that do not come through a click.
  if (price <= 0) return;
  // A balance equal to the price is enough: at a price of 100, 100 coins go on to the backend and
  // 99 raise the no-funds panel. This check only spares a request; the purchase call carries the
  // id and no price.
  if (Prefs::GetCreditos() < price) {
    SoundController::Play(pointLose);
    ShowNoFunds(price);
    return;
  }
  purchasing = true;
  lastResult.clear();
  // Copied because `idItem` changes if the player opens another pack before the answer comes; the
  // popup must show the pack that was bought.
  const std::string id = idItem;
  PurchaseManager::PurchaseBackend(
      id,
      [this, id] {
        purchasing = false;
        lastResult = "ok";
        if (PrizePopup::instance) PrizePopup::instance->ShowBoughtItemById(id);
      },
      [this](const std::string& error) {
        purchasing = false;
        lastResult = error;
        MessageManager::Show("Error: " + error);
      });
}

// `bidAmount` is the sum the player could not cover; OnButtonBuy passes the pack's price.
void InappController::ShowNoFunds(int bidAmount) {
  noFundsText->text = "Para essa modalidade é necessário aposta mínima de " + std::to_string(bidAmount) + " moedas.";
  // The panel hangs under the shop's root, so the root is switched on as well in case the shop was
  // closed.
  gameObject()->SetActive(true);
  noFunds->SetActive(true);
}

void InappController::OnButtonVideo() {
  SoundController::Play(clickNormal);
  // Set by EconomyPanels to open the confirmation dialog; while unset, the button only plays its
  // click.
  if (onVideoButton) onVideoButton();
}

}  // namespace truco
