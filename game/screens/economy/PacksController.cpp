#include "game/screens/economy/PacksController.h"

#include "game/audio/SoundController.h"
#include "game/backend/BackendInventory.h"
#include "game/economy/Itens.h"
#include "game/economy/RewardClaims.h"
#include "game/screens/UiBuilder.h"
#include "game/state/Prefs.h"
#include "game/util/Logg.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {
namespace {

constexpr const char* kNames[6] = {"Fechar", "Tradicional", "Especial", "Supremo", "Lendário", "Copa"};
const engine::Color kOn = engine::Color::Rgb8(236, 196, 96);
const engine::Color kOff = engine::Color::Rgb8(98, 47, 17);

int Count(int kind) {
  const auto& packs = BackendInventory::Packs();
  if (kind < 1 || kind > static_cast<int>(packs.size())) return 0;
  return static_cast<int>(Prefs::GetCurrencyAmount(packs[static_cast<size_t>(kind - 1)].packName));
}

}  // namespace

const char* PacksController::ItemOf(int kind) {
  const auto& packs = BackendInventory::Packs();
  if (kind < 1 || kind > static_cast<int>(packs.size())) return "";
  return packs[static_cast<size_t>(kind - 1)].itemId;
}

PacksController* PacksController::Build(engine::Object* canvas) {
  engine::Object* root = engine::Object::Create("Packs", canvas);
  root->rectTransform().Stretch();
  auto* self = root->AddComponent<PacksController>();
  engine::Object* back = UiBuilder::Backdrop(root, "Panel");
  self->panel = back;
  for (int i = 0; i <= 5; ++i) {
    engine::Button* tab = UiBuilder::MakeButton(back, "Tab" + std::to_string(i), kNames[i], kOff, {280, 100},
                                                [self, i] { self->OnButtonClick(i); });
    tab->gameObject()->rectTransform().anchoredPosition = {-750.f + 300.f * i, -440};
    self->tabs[static_cast<size_t>(i)] = tab->gameObject();
    if (i > 0) {
      self->badges[static_cast<size_t>(i - 1)] = UiBuilder::Label(tab->gameObject(), "Badge", "", 34, {70, 60}, kOn, true);
      self->badges[static_cast<size_t>(i - 1)]->gameObject()->rectTransform().anchoredPosition = {120, 40};
    }
  }
  self->txtPacks = UiBuilder::Label(back, "Message", "", 48, {1200, 100});
  self->pack = engine::Object::Create("Pack", back);
  UiBuilder::Place(self->pack, {0.5f, 0.5f}, {0, 60}, {1400, 700});
  self->packTitle = UiBuilder::Label(self->pack, "Title", "", 56, {900, 90}, kOn, true);
  self->packTitle->gameObject()->rectTransform().anchoredPosition = {0, 300};
  self->openButton = UiBuilder::MakeButton(self->pack, "Open", "Abrir", UiColors::Green(), {420, 520},
                                           [self] { self->OnButtonOpenPack(); })->gameObject();
  for (int c = 0; c < 2; ++c) {
    engine::Button* card = UiBuilder::MakeButton(self->pack, "Card" + std::to_string(c + 1), "?", UiColors::Blue(),
                                                 {340, 480}, [self, c] { self->OnButtonClickCard(c + 1); });
    card->gameObject()->rectTransform().anchoredPosition = {c == 0 ? -230.f : 230.f, -20};
    self->cards[static_cast<size_t>(c)] = card->gameObject();
    self->cardNames[static_cast<size_t>(c)] = card->gameObject()->Find("Text")->GetComponent<engine::Text>();
    self->cardRarity[static_cast<size_t>(c)] = UiBuilder::Label(card->gameObject(), "Rarity", "", 40, {300, 60}, kOn, true);
    self->cardRarity[static_cast<size_t>(c)]->gameObject()->rectTransform().anchoredPosition = {0, -180};
  }
  self->btnClosePackOpened = UiBuilder::MakeButton(back, "ClosePack", "Fechar pacote", UiColors::Gray(), {380, 100},
                                                   [self] { self->OnButtonClosePack(); })->gameObject();
  self->btnClosePackOpened->rectTransform().anchoredPosition = {0, -320};
  self->btnClosePackOpened->SetActive(false);
  self->pack->SetActive(false);
  root->SetActive(false);
  instance = self;
  return self;
}

std::string PacksController::txtPacksText() const { return txtPacks->text; }

void PacksController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void PacksController::OnOpenPanel(bool instantiatePack) {
  gameObject()->SetActive(true);
  txtPacks->text.clear();
  for (int kind = 1; kind <= 5; ++kind) {
    const int n = Count(kind);
    packsCount[static_cast<size_t>(kind - 1)] = n;
    badges[static_cast<size_t>(kind - 1)]->text = n > 0 ? std::to_string(n) : "";
  }
  if (!instantiatePack) return;
  int kind = 0;
  if (lstPackOpened > 0 && Count(lstPackOpened) > 0) kind = lstPackOpened;
  for (int k = 1; k <= 5 && kind == 0; ++k) {
    if (Count(k) > 0) kind = k;
  }
  OnButtonClick(kind == 0 ? 1 : kind);
}

void PacksController::OnButtonClick(int value) {
  SoundController::Play(clickNormal);
  if (value == 0) return OnButtonClose();
  if (value >= 1 && value <= 5 && Count(value) > 0) {
    txtPacks->text.clear();
    for (int i = 1; i <= 5; ++i) {
      tabs[static_cast<size_t>(i)]->GetComponent<engine::Image>()->color = i == value ? kOn : kOff;
    }
    Logg::LogInfo("PacksController", "InstantiatePack idPack=" + std::to_string(value - 1));
    shownKind = value;
    opened = false;
    drawn.clear();
    cardOpened = {};
    packTitle->text = std::string("Pacote ") + kNames[value];
    openButton->SetActive(true);
    for (int c = 0; c < 2; ++c) {
      cards[static_cast<size_t>(c)]->SetActive(false);
      cardNames[static_cast<size_t>(c)]->text = "?";
      cardRarity[static_cast<size_t>(c)]->text.clear();
    }
    pack->SetActive(true);
    return;
  }
  pack->SetActive(false);
  shownKind = 0;
  txtPacks->text = "Sem pacotes para abrir.";
  for (int i = 1; i <= 5; ++i) tabs[static_cast<size_t>(i)]->GetComponent<engine::Image>()->color = kOff;
}

void PacksController::OnButtonOpenPack() {
  if (opened || opening || shownKind == 0) return;
  lstPackOpened = shownKind;
  opening = true;
  lastError.clear();
  SoundController::Play(clickStrong);
  RewardClaims::OpenPack(
      ItemOf(shownKind),
      [this](const std::vector<int>& partners) {
        opening = false;
        opened = true;
        drawn = partners;
        openButton->SetActive(false);
        for (engine::Object* card : cards) card->SetActive(true);
        OnOpenPanel(false);
      },
      [this](const std::string& error) {
        // Nothing was drawn: the pack stays closed.
        opening = false;
        lastError = error;
        txtPacks->text = "Error: " + error;
      });
}

void PacksController::OnButtonClickCard(int idCard) {
  const size_t c = static_cast<size_t>(idCard - 1);
  if (idCard < 1 || idCard > 2 || !opened || cardOpened[c] || drawn.size() < 2) return;
  cardOpened[c] = true;
  const ItemDef def = Itens::GetPcoDefinition(drawn[c]);
  cardNames[c]->text = def.name;
  cardRarity[c]->text = std::string(static_cast<size_t>(def.rarity + 1), '*');
  if (cardOpened[0] && cardOpened[1]) btnClosePackOpened->SetActive(true);
}

void PacksController::OnButtonClosePack() {
  SoundController::Play(clickNormal);
  pack->SetActive(false);
  btnClosePackOpened->SetActive(false);
  OnOpenPanel(true);
}

void PacksController::OnButtonClose() {
  pack->SetActive(false);
  gameObject()->SetActive(false);
}

}  // namespace truco
