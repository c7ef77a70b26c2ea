/*
 * Lets the player pick a pack kind, open one pack through the server and turn over the two cards
 * it drew. OnOpenPanel refreshes the counts and can hand a kind to OnButtonClick, which puts that
 * kind's closed pack on show and resets the draw. OnButtonOpenPack asks RewardClaims, whose
 * success callback stores the draw and starts OpenAnimation; that task sets cardsReady, after
 * which OnButtonClickCard starts a FlipAnimation for the tapped card. Kinds run from 1 to 5 while
 * arrays start at 0, so packs, badges and art are looked up with kind - 1.
 */
#include "game/screens/economy/PacksController.h"

#include "game/audio/SoundController.h"
#include "game/backend/BackendInventory.h"
#include "game/art/ArtLibrary.h"
#include "game/art/IconArt.h"
#include "game/economy/ImagesParceiros.h"
#include "game/economy/Itens.h"
#include "game/economy/RewardClaims.h"
#include "game/screens/UiBuilder.h"
#include "game/state/Prefs.h"
#include "game/util/Logg.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/engine/ui/Text.h"

namespace truco {
namespace {

// Indexed by tab: 0 closes the panel and 1 to 5 are the pack kinds, so a kind needs no offset
// here, unlike in kPackArt.
constexpr const char* kNames[6] = {"Fechar", "Tradicional", "Especial", "Supremo", "Lendário", "Copa"};
const engine::Color kOn = engine::Color::Rgb8(236, 196, 96);
const engine::Color kOff = engine::Color::Rgb8(98, 47, 17);

constexpr IconKind kPackArt[5] = {IconKind::PackTraditional, IconKind::PackSpecial, IconKind::PackUltimate,
                                  IconKind::PackLegendary, IconKind::PackWorldCup};

// The card's front by rarity: Amador, Profissional, Mestre, Lendário.
engine::Color RarityColor(int rarity) {
  // Rarity 0 and any value outside 1 to 3 take the default colour.
  switch (rarity) {
    case 1: return engine::Color::Rgb8(52, 104, 168);
    case 2: return engine::Color::Rgb8(122, 58, 156);
    case 3: return engine::Color::Rgb8(196, 142, 28);
    default: return engine::Color::Rgb8(92, 110, 96);
  }
}

engine::SpritePtr Portrait(int partnerId) {
  // Partner ids start at 1 and GetImage is asked with id - 1, so partner 7 reads image 6. Without
  // an ImagesParceiros instance, or without a sprite from it, ArtLibrary supplies the portrait
  // under the unshifted id.
  if (ImagesParceiros* images = ImagesParceiros::instance())
    if (engine::SpritePtr sprite = images->GetImage(partnerId - 1)) return sprite;
  return ArtLibrary::Shared().Portrait(partnerId);
}

// A kind outside the backend's list counts as 0, so its tab behaves like one with no packs instead
// of indexing past the end.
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
    // Six tabs 300 apart are centred on the panel: x runs from -750 for tab 0 to 750 for tab 5.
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
    // Face down: the card's back; turned: the partner on the front of its rarity.
    engine::Button* card = UiBuilder::MakeButton(self->pack, "Card" + std::to_string(c + 1), "", engine::Color::White(),
                                                 {340, 480}, [self, c] { self->OnButtonClickCard(c + 1); });
    engine::Object* co = card->gameObject();
    co->rectTransform().anchoredPosition = {c == 0 ? -230.f : 230.f, -20};
    co->GetComponent<engine::Image>()->sprite = ArtLibrary::Shared().CardBack();
    if (engine::Object* label = co->Find("Text")) label->SetActive(false);
    engine::Object* face = engine::Object::Create("Face", co);
    face->rectTransform().Stretch();
    self->cardFronts[static_cast<size_t>(c)] = face->AddComponent<engine::Image>();
    // The front lies over the card's button, so neither it nor the portrait takes raycasts;
    // otherwise they could catch the taps meant for the card.
    self->cardFronts[static_cast<size_t>(c)]->raycastTarget = false;
    engine::Image* portrait = UiBuilder::Picture(face, "Portrait", {280, 280});
    portrait->gameObject()->rectTransform().anchoredPosition = {0, 60};
    portrait->preserveAspect = true;
    portrait->raycastTarget = false;
    self->cardPortraits[static_cast<size_t>(c)] = portrait;
    self->cardNames[static_cast<size_t>(c)] = UiBuilder::Label(face, "Name", "", 36, {320, 60}, engine::Color::White(), true);
    self->cardNames[static_cast<size_t>(c)]->gameObject()->rectTransform().anchoredPosition = {0, -125};
    engine::Object* marks = engine::Object::Create("Rarity", face);
    marks->rectTransform().anchoredPosition = {0, -190};
    for (int m = 0; m < 4; ++m) {
      engine::Text* star = UiBuilder::Label(marks, "Mark" + std::to_string(m), "\u2605", 44, {56, 56}, kOn, true);
      // The marks get no position here: FlipAnimation places them once the rarity is known.
      self->cardMarks[static_cast<size_t>(c)][static_cast<size_t>(m)] = star->gameObject();
    }
    face->SetActive(false);
    self->cards[static_cast<size_t>(c)] = co;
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
  // Cleared just when it still points here, so destroying an older panel leaves a newer one
  // registered.
  if (instance == this) instance = nullptr;
}

// Shows the panel and rereads the five counts. With instantiatePack false it stops there and
// leaves the pack on show untouched.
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
  // The kind opened last is preferred while it still has packs, then the lowest kind that has
  // some. With counts 0, 2, 0, 0, 1, a last kind of 5 stays on 5, while a last kind of 1 moves to
  // 2.
  if (lstPackOpened > 0 && Count(lstPackOpened) > 0) kind = lstPackOpened;
  for (int k = 1; k <= 5 && kind == 0; ++k) {
    if (Count(k) > 0) kind = k;
  }
  // With no pack of any kind, 1 is passed: its count is 0, so OnButtonClick shows the empty
  // message. Passing 0 would close the panel.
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
    // The previous draw is dropped and cardsReady goes false below, so card taps are refused until
    // the next opening has been animated.
    shownKind = value;
    opened = false;
    drawn.clear();
    cardOpened = {};
    packTitle->text = std::string("Pacote ") + kNames[value];
    cardsReady = false;
    openButton->SetActive(true);
    openButton->GetComponent<engine::Image>()->sprite = ArtLibrary::Shared().Icon(kPackArt[value - 1]);
    // OpenAnimation leaves the pack at 1.25 scale, so it is put back to 1 before it is shown
    // again.
    openButton->rectTransform().localScale = {1, 1, 1};
    for (int c = 0; c < 2; ++c) {
      engine::Object* card = cards[static_cast<size_t>(c)];
      card->SetActive(false);
      card->rectTransform().localScale = {1, 1, 1};
      card->GetComponent<engine::Button>()->interactable = true;
      card->Find("Face")->SetActive(false);
    }
    pack->SetActive(true);
    return;
  }
  // Reached when the kind has no packs. With shownKind at 0, OnButtonOpenPack returns at once.
  pack->SetActive(false);
  shownKind = 0;
  txtPacks->text = "Sem pacotes para abrir.";
  for (int i = 1; i <= 5; ++i) tabs[static_cast<size_t>(i)]->GetComponent<engine::Image>()->color = kOff;
}

void PacksController::OnButtonOpenPack() {
  if (opened || opening || shownKind == 0) return;
  // Remembered so that OnOpenPanel(true) can come back to this kind while packs of it are left.
  lstPackOpened = shownKind;
  // Set before the request, so a second tap while the server is answering returns above and does
  // not ask for another pack.
  opening = true;
  lastError.clear();
  SoundController::Play(clickStrong);
  RewardClaims::OpenPack(
      ItemOf(shownKind),
      [this](const std::vector<int>& partners) {
        opening = false;
        opened = true;
        drawn = partners;
        // Updates the badges after the pack is spent. Passing true would select a kind again and
        // clear the draw just stored.
        OnOpenPanel(false);
        StartTask(OpenAnimation());
      },
      [this](const std::string& error) {
        // Nothing was drawn: the pack stays closed.
        opening = false;
        lastError = error;
        txtPacks->text = "Error: " + error;
      });
}

engine::Task PacksController::OpenAnimation() {
  // The pack swells and goes; the two cards come out face down.
  engine::Tweens::Scale(openButton, {1.25f, 1.25f, 1}, 0.3f).SetEase(engine::Ease::InBack);
  // Matches the 0.3 s tween, so the pack is hidden as its swelling ends.
  co_await engine::WaitForSeconds(0.3);
  openButton->SetActive(false);
  for (engine::Object* card : cards) {
    card->SetActive(true);
    engine::Tweens::Scale(card, {0.2f, 0.2f, 1}, {1, 1, 1}, 0.5f).SetEase(engine::Ease::OutBack);
  }
  // The cards finish growing after 0.5 s and the wait lasts 1 s, so taps count about 1.3 s after
  // the animation starts.
  co_await engine::WaitForSeconds(kCardsWait);
  cardsReady = true;
}

engine::Task PacksController::FlipAnimation(int idCard) {
  const size_t c = static_cast<size_t>(idCard - 1);
  engine::Object* card = cards[c];
  // FlipStart: the card turns edge-on; FlipEnd: it opens again on its front.
  engine::Tweens::Scale(card, {0, 1, 1}, kFlipSeconds / 2).SetEase(engine::Ease::InQuad);
  // The closing tween takes 0.4 s and the wait 0.8 s, so the card stands edge-on for the
  // remainder. The front is filled in while the width is 0, which hides the change; opening again
  // takes another 0.4 s.
  co_await engine::WaitForSeconds(kFlipSeconds);
  cardOpened[c] = true;
  const ItemDef def = Itens::GetPcoDefinition(drawn[c]);
  cardFronts[c]->color = RarityColor(def.rarity);
  cardPortraits[c]->sprite = Portrait(drawn[c]);
  cardNames[c]->text = def.name;
  for (int m = 0; m < 4; ++m) {
    // The marks shown sit centred under the name.
    engine::Object* mark = cardMarks[c][static_cast<size_t>(m)];
    // Rarity starts at 0, so rarity + 1 marks show. Rarity 1 shows two, at x -28 and 28; rarity 3
    // shows four, from -84 to 84.
    mark->SetActive(m <= def.rarity);
    mark->rectTransform().anchoredPosition = {56.f * (static_cast<float>(m) - static_cast<float>(def.rarity) / 2), 0};
  }
  card->Find("Face")->SetActive(true);
  card->GetComponent<engine::Image>()->sprite = nullptr;
  card->GetComponent<engine::Image>()->color = RarityColor(def.rarity);
  engine::Tweens::Scale(card, {1, 1, 1}, kFlipSeconds / 2).SetEase(engine::Ease::OutQuad);
  // Each card flips in its own task, so this test runs after either one and passes once both
  // fronts have been set.
  if (cardOpened[0] && cardOpened[1]) btnClosePackOpened->SetActive(true);
}

void PacksController::OnButtonClickCard(int idCard) {
  const size_t c = static_cast<size_t>(idCard - 1);
  // For idCard 0, c wraps to a huge value, so the range tests must stay ahead of cardOpened[c].
  // The size test protects FlipAnimation, which reads drawn[c].
  if (idCard < 1 || idCard > 2 || !opened || !cardsReady || cardOpened[c] || drawn.size() < 2) return;
  auto* button = cards[c]->GetComponent<engine::Button>();
  if (!button->interactable) return;  // turning already
  // cardOpened turns true only after the flip's wait, so this flag is what stops a second tap in
  // between.
  button->interactable = false;
  SoundController::Play(clickNormal);
  StartTask(FlipAnimation(idCard));
}

void PacksController::OnButtonClosePack() {
  SoundController::Play(clickNormal);
  pack->SetActive(false);
  btnClosePackOpened->SetActive(false);
  // Selects a kind again, which puts a fresh closed pack on show, or the empty message when none
  // is left.
  OnOpenPanel(true);
}

// lstPackOpened is kept, so the next OnOpenPanel(true) can start from that kind.
void PacksController::OnButtonClose() {
  pack->SetActive(false);
  gameObject()->SetActive(false);
}

}  // namespace truco
