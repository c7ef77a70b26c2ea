/*
 * Builds one reusable popup and fills it anew for each announcement. The component sits on the
 * backdrop that popup points to, so switching that object on or off shows or hides everything at
 * once. The showing methods set the texts, the description's colour and the coin's visibility
 * before activating it, so nothing carries over from the previous announcement. A new call while
 * it is up replaces the content; there is no queue.
 */
#include "game/screens/economy/PrizePopup.h"

#include "game/art/ArtLibrary.h"
#include "game/art/IconArt.h"
#include "game/audio/SoundController.h"
#include "game/i18n/LocalizationManager.h"
#include "game/screens/UiBuilder.h"
#include "game/util/FormatterUtils.h"
#include "game/util/Logg.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {
namespace {

const engine::Color kYellow{1, 0.92156863f, 0.015686275f, 1};

}  // namespace

PrizePopup* PrizePopup::Build(engine::Object* canvas) {
  engine::Object* back = UiBuilder::Backdrop(canvas, "PrizePopup");
  auto* self = back->AddComponent<PrizePopup>();
  engine::Object* panel = UiBuilder::Panel(back, "Panel", {900, 620})->gameObject();
  // The backdrop, not the inner panel, is what gets toggled, so the dimmed area goes away together
  // with the box.
  self->popup = back;
  self->title = UiBuilder::Label(panel, "Title", "", 56, {820, 100}, UiColors::Gold(), true);
  self->title->gameObject()->rectTransform().anchoredPosition = {0, 210};
  // The coin the top bar and the shop show.
  engine::Image* coin = UiBuilder::Picture(panel, "Coin", {150, 150}, engine::Color::White());
  coin->sprite = ArtLibrary::Shared().Icon(IconKind::Coin);
  coin->preserveAspect = true;
  self->coinGraphic = coin->gameObject();
  self->coinGraphic->rectTransform().anchoredPosition = {0, 50};
  self->description = UiBuilder::Label(panel, "Description", "", 52, {820, 90}, kYellow, true);
  self->description->gameObject()->rectTransform().anchoredPosition = {0, -90};
  UiBuilder::MakeButton(panel, "Continue", "Continuar", UiColors::Green(), {380, 110}, [self] {
    SoundController::Play(clickNormal);
    self->Hide();
  })->gameObject()->rectTransform().anchoredPosition = {0, -225};
  back->SetActive(false);
  instance = self;
  return self;
}

void PrizePopup::OnDestroy() {
  // A popup built later may already have taken over the pointer; in that case it is left alone.
  if (instance == this) instance = nullptr;
}

// No separate flag is kept: the object's own active state is the answer.
bool PrizePopup::Showing() const { return popup->activeSelf(); }

void PrizePopup::ShowGainCoins(int coin) {
  title->text = LocalizationManager::Get("PARÁBENS GANHOU");
  description->text = FormatterUtils::ToStringNumber(coin) + " " + LocalizationManager::Get("Moedas");
  description->color = kYellow;
  coinGraphic->SetActive(true);
  popup->SetActive(true);
  SoundController::Play(pointWin);
}

void PrizePopup::ShowBoughtItem(const std::string& titleText, int quantity) {
  title->text = titleText;
  // A quantity of 2 reads "x2 ", with the trailing space.
  description->text = "x" + std::to_string(quantity) + " ";
  description->color = kYellow;
  // The picture shows a coin, so it is hidden for items; ShowGainCoins turns it back on.
  coinGraphic->SetActive(false);
  popup->SetActive(true);
  SoundController::Play(pointWin);
}

// Matches the whole id against a fixed table and announces a quantity of 1: "especial01" shows its
// title over "x1 ". An id that is not listed only logs a warning and leaves the popup as it was,
// so a new pack needs its row here.
void PrizePopup::ShowBoughtItemById(const std::string& idItem) {
  static const std::pair<const char*, const char*> kTitles[] = {{"tradiciona01", "1 PACOTE TRADICIONAL"},
                                                                {"especial01", "1 PACOTE  ESPECIAL"},
                                                                {"ultimate01", "1 PACOTE EXCEPCIONAL"},
                                                                {"legendary01", "1 PACOTE EXTRAORDINÁRIO"}};
  for (const auto& [id, text] : kTitles) {
    if (idItem == id) return ShowBoughtItem(text, 1);
  }
  Logg::LogWarn("PrizePopup", "InAppPurchasedItemBought failed bundle=" + idItem);
}

void PrizePopup::Show(const std::string& titleText, const std::string& descriptionText) {
  title->text = titleText;
  description->text = descriptionText;
  // The gain and item methods leave the colour yellow, so white has to be set again. Unlike them,
  // this one plays no sound.
  description->color = engine::Color::White();
  coinGraphic->SetActive(false);
  popup->SetActive(true);
}

void PrizePopup::Hide() { popup->SetActive(false); }

}  // namespace truco
