/*
 * Builds the menu canvas in code: background, title, a bar with the player's stored values, the
 * offline setup panel and a partner chooser that starts hidden. Build first fills in missing
 * preferences, because the bar reads them. It then adds an OfflineGameController to the inactive
 * panel, stores pointers to the chips, slots and chooser in it, and activates the panel last.
 * Clicks go to the controller with values worked out from the position of the chip or slot.
 * Partner cards are made through ChooserCard, which the controller holds as a function.
 */
#include "game/screens/menu/GameMenuScreen.h"

#include <algorithm>
#include <array>
#include <string>

#include "game/art/ArtLibrary.h"
#include "game/audio/SoundController.h"
#include "game/economy/Itens.h"
#include "game/screens/QMTools.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/UiSprites.h"
#include "game/screens/menu/OfflineGameController.h"
#include "game/screens/menu/PlayerPerfil.h"
#include "game/state/Prefs.h"
#include "game/util/FormatterUtils.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/GridLayoutGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Color;
using engine::Object;
using engine::Vec2;

namespace {

// Shared by the option chips and the team slots, so that all of them line up in three columns.
// Steps of 320 leave a gap of 30 between chips 290 wide.
constexpr float kOptionX[3] = {-150, 170, 490};

// One option row: a caption and three chips; returns the chips' pictures.
std::array<engine::Image*, 3> OptionRow(Object* panel, const std::string& name, const std::string& caption, float y,
                                        const std::array<std::string, 3>& labels,
                                        const std::function<void(int)>& onChoose) {
  Object* row = Object::Create(name, panel);
  UiBuilder::Place(row, {0.5f, 0.5f}, {0, y}, {1400, 110});
  engine::Text* text = UiBuilder::Label(row, "Caption", caption, 40, {360, 90}, UiColors::Gold(), true);
  text->alignment = engine::TextAnchor::MiddleLeft;
  text->gameObject()->rectTransform().anchoredPosition = {-480, 0};
  std::array<engine::Image*, 3> chips{};
  for (int i = 0; i < 3; ++i) {
    // Names count from 1 and the callback's index from 0: a click on Option1 calls onChoose(0).
    Object* chip = Object::Create("Option" + std::to_string(i + 1), row);
    UiBuilder::Place(chip, {0.5f, 0.5f}, {kOptionX[i], 0}, {290, 96});
    auto* image = chip->AddComponent<engine::Image>();
    image->sprite = UiSprites::Chip();
    image->type = engine::ImageType::Sliced;
    auto* button = chip->AddComponent<engine::Button>();
    // The chip's colour says whether it is chosen; the button only darkens it when pressed.
    button->targetGraphic = nullptr;
    // The callback is captured by value, because onChoose refers to a temporary of the caller that
    // is gone by the time somebody clicks.
    button->AddListener([onChoose, i] { onChoose(i); });
    UiBuilder::Label(chip, "Text", labels[i], 36, {270, 80}, Color::White(), true);
    chips[i] = image;
  }
  return chips;
}

// The chooser hangs under the canvas and not under the offline panel, so it is shown and hidden
// apart from it. The controller gets two pointers: panelPerfil, the backdrop that hides the whole
// chooser, and chooserContent, the grid that cards are put into.
void BuildChooser(Object* canvas, OfflineGameController* c) {
  Object* back = UiBuilder::Backdrop(canvas, "PanelPerfil");
  Object* panel = UiBuilder::Panel(back, "Panel", {1500, 900})->gameObject();
  UiBuilder::Label(panel, "Title", "Escolha seu parceiro", 52, {1000, 90}, UiColors::Gold(), true)
      ->gameObject()->rectTransform().anchoredPosition = {0, 375};

  Object* content = UiBuilder::VerticalScroll(panel, "Scroll", {0, -20}, {1380, 640});
  auto* grid = content->AddComponent<engine::GridLayoutGroup>();
  // The same size ChooserCard gives its button. Change both together, since the portrait, stars
  // and name are placed for a card of 180 by 230.
  grid->cellSize = {180, 230};
  grid->spacing = {16, 16};
  grid->padding = {18, 18, 18, 18};
  grid->fitHeight = true;

  engine::Button* close = UiBuilder::MakeButton(panel, "Close", "Fechar", UiColors::Gray(), {300, 96},
                                                [c] { c->OnButtonClosePerfil(); });
  close->gameObject()->rectTransform().anchoredPosition = {0, -385};

  c->panelPerfil = back;
  c->chooserContent = content;
  back->SetActive(false);
}

// The player's name and level on the left, coins and experience on the right.
void TopBar(Object* canvas) {
  // The name, level, coins and experience are read from the preferences at this moment; the labels
  // do not follow a later change by themselves.
  Object* profile = UiBuilder::Panel(canvas, "Profile", {560, 130})->gameObject();
  UiBuilder::Place(profile, {0, 1}, {300, -85}, {560, 130});
  engine::Image* avatar = UiBuilder::Picture(profile, "imgPerfil", {100, 100});
  avatar->sprite = OfflineGameController::PartnerPortrait(Prefs::GetAvatar());
  avatar->gameObject()->rectTransform().anchoredPosition = {-205, 0};
  engine::Text* name = UiBuilder::Label(profile, "txtPlayerName", Prefs::GetNickname(), 36, {360, 50}, UiColors::Cream(), true);
  name->alignment = engine::TextAnchor::MiddleLeft;
  name->translate = false;  // a name in every language
  // A long nickname stays on one line and ends in an ellipsis, so it cannot wrap down into the
  // level text below it.
  name->wrap = false;
  name->ellipsis = true;
  name->gameObject()->rectTransform().anchoredPosition = {45, 22};
  // A stored level of zero or less is shown as 1.
  engine::Text* level = UiBuilder::Label(profile, "txtLevel", "Nível " + std::to_string(std::max(1, Prefs::GetLevel())), 28,
                                         {360, 40}, UiColors::Gold());
  level->alignment = engine::TextAnchor::MiddleLeft;
  level->gameObject()->rectTransform().anchoredPosition = {45, -26};

  struct Counter {
    const char* name;
    IconKind icon;
    int value;
    float x;
  };
  // The last number is the distance from the canvas's right edge. The pills are 250 wide and 270
  // apart, which leaves 20 between them.
  const Counter counters[] = {{"Coins", IconKind::Coin, Prefs::GetCreditos(), -420},
                              {"Experience", IconKind::Experience, Prefs::GetExperience(), -150}};
  for (const Counter& c : counters) {
    Object* pill = Object::Create(c.name, canvas);
    UiBuilder::Place(pill, {1, 1}, {c.x, -85}, {250, 84});
    auto* back = pill->AddComponent<engine::Image>();
    back->sprite = UiSprites::Chip();
    back->type = engine::ImageType::Sliced;
    back->color = engine::Color::Rgb8(14, 26, 36, 230);
    // The pill is only a picture and must not catch clicks.
    back->raycastTarget = false;
    engine::Image* icon = UiBuilder::Picture(pill, "Icon", {70, 70});
    icon->sprite = ArtLibrary::Shared().Icon(c.icon);
    icon->preserveAspect = true;
    icon->gameObject()->rectTransform().anchoredPosition = {-80, 0};
    // Coins read as amounts do ("25.000").
    const std::string shown = c.icon == IconKind::Coin ? FormatterUtils::ToStringNumber(c.value) : std::to_string(c.value);
    engine::Text* value = UiBuilder::Label(pill, "Value", shown, 38, {150, 70}, UiColors::Cream(), true);
    value->alignment = engine::TextAnchor::MiddleLeft;
    value->gameObject()->rectTransform().anchoredPosition = {35, 0};
  }
}

}  // namespace

// The checked calls write only where nothing is stored yet, so an existing partner choice, level
// or nickname survives. The unlock loop has no check and writes the same true on each call.
void GameMenuScreen::CheckStoreDefaults() {
  // Bot slots count from 1 and avatars from 0, so the three slots start with avatars 0, 1 and 2,
  // each a different one.
  if (!Prefs::IsDefinedAvatarBot(1)) Prefs::SetAvatarById(1, 0);
  if (!Prefs::IsDefinedAvatarBot(2)) Prefs::SetAvatarById(2, 1);
  if (!Prefs::IsDefinedAvatarBot(3)) Prefs::SetAvatarById(3, 2);
  for (int id = 1; id <= 3; ++id) Prefs::SetUnlockAvatar(id, true);
  if (!Prefs::IsDefinedLevel()) Prefs::SetLevel(1);
  // GetNickname is asked while no nickname is stored, and the name it answers with is written back
  // as the stored one.
  if (!Prefs::HasNickname()) Prefs::SetNickname(Prefs::GetNickname());
}

// Partner ids start at 1, and 0 stands for the player's own photo, while portraits and idPerfil
// count from 0. Partner 4 becomes "perfil_4" with index 3; id 0 becomes "perfil_photo" with
// kPhoto. The chosen flag only picks the card's colour at creation, so this function does not
// recolour a card when the choice changes later.
engine::Object* GameMenuScreen::ChooserCard(Object* parent, int partnerId, bool chosen) {
  const bool photo = partnerId == 0;
  const int index = photo ? PlayerPerfil::kPhoto : partnerId - 1;
  engine::Button* card =
      UiBuilder::MakeButton(parent, photo ? "perfil_photo" : "perfil_" + std::to_string(partnerId), "",
                            chosen ? UiColors::Gold() : Color::Rgb8(70, 90, 110), {180, 230});
  auto* perfil = card->gameObject()->AddComponent<PlayerPerfil>();
  perfil->idPerfil = index;
  perfil->imgCard = card->gameObject()->GetComponent<engine::Image>();
  engine::Image* portrait = UiBuilder::Picture(card->gameObject(), "Portrait", {150, 150});
  portrait->sprite = photo ? OfflineGameController::ProfilePhoto() : OfflineGameController::PartnerPortrait(index);
  portrait->gameObject()->rectTransform().anchoredPosition = {0, 22};
  perfil->imgPerfil = portrait;
  // The button's own label is reused for the name: it is made smaller and moved down below the
  // portrait.
  if (Object* label = card->gameObject()->Find("Text")) {
    auto* text = label->GetComponent<engine::Text>();
    text->text = photo ? Prefs::GetNickname() : Itens::GetPcoDefinition(partnerId).name;
    text->translate = !photo;  // a name in every language
    text->fontSize = 22;
    label->rectTransform().sizeDelta = {170, 40};
    label->rectTransform().anchoredPosition = {0, -88};
    perfil->txtName = text;
  }
  // The rarity in stars across the portrait's top; the photo has none.
  for (int i = 0; i < 5; ++i) {
    // Five stars 32 apart, centred on the card: x runs through -64, -32, 0, 32 and 64. All start
    // hidden; they are stored in imgStars before SetLevel is given the partner's rarity below.
    engine::Text* star = UiBuilder::Label(card->gameObject(), "Star" + std::to_string(i + 1), "\u2605", 32,
                                          {34, 34}, UiColors::Gold());
    star->translate = false;
    star->raycastTarget = false;
    star->gameObject()->rectTransform().anchoredPosition = {-64 + 32.f * i, 98};
    star->gameObject()->SetActive(false);
    perfil->imgStars[i] = star->gameObject();
  }
  // The photo counts as owned from the start, while a partner's card leaves here with havePco
  // false.
  perfil->havePco = photo;
  if (!photo) perfil->SetLevel(Itens::GetPcoDefinition(partnerId).rarity);
  return card->gameObject();
}

OfflineGameController* GameMenuScreen::Build() {
  // Must run before TopBar, which reads the nickname and level it may have to fill in.
  CheckStoreDefaults();
  Object* canvas = UiBuilder::Layer("MenuCanvas", 0);
  Object* background = Object::Create("Background", canvas);
  background->rectTransform().Stretch();
  auto* backImage = background->AddComponent<engine::Image>();
  backImage->sprite = UiSprites::MenuBackground();
  backImage->raycastTarget = false;
  UiBuilder::Label(canvas, "Title", "TRUCO", 120, {700, 150}, UiColors::Gold(), true)
      ->gameObject()->rectTransform().anchoredPosition = {0, 445};
  TopBar(canvas);

  Object* panel = UiBuilder::Panel(canvas, "PanelOffline", {1560, 820})->gameObject();
  panel->rectTransform().anchoredPosition = {0, -70};
  // The panel stays inactive while it is put together and is switched on after BuildChooser.
  // Otherwise the controller would become active with its chip, slot and chooser pointers still
  // null.
  panel->SetActive(false);
  auto* c = panel->AddComponent<OfflineGameController>();
  // Scene loading and card making are handed over as functions, so either can be replaced here
  // without a change to the controller.
  c->loadScreen = [](const std::string& name) { QMTools::LoadScene(name); };
  c->makeChooserCard = ChooserCard;

  UiBuilder::Label(panel, "Heading", "Partida offline", 46, {800, 70}, UiColors::Cream(), true)
      ->gameObject()->rectTransform().anchoredPosition = {0, 355};
  // Index plus one is the number of players on a side: index 0 is "1 x 1" and passes 1.
  c->imgQntPlayers = OptionRow(panel, "Players", "Jogadores", 270, {"1 x 1", "2 x 2", "3 x 3"},
                               [c](int i) { c->OnButtonChangePlayers(i + 1); });
  // Here the index becomes an odd number: 0, 1 and 2 give 1, 3 and 5. The labels hold the same
  // numbers, so the two must be changed together.
  c->imgQntRounds = OptionRow(panel, "Rounds", "Melhor de", 168, {"1", "3", "5"},
                              [c](int i) { c->OnButtonChangeMelhorDe(2 * i + 1); });
  c->imgQntModalidade = OptionRow(panel, "Modalidade", "Modalidade", 66, {"Paulista", "Paulista limpo", "Mineiro"},
                                  [c](int i) { c->OnButtonChangeModalidade(i + 1); });
  c->imgQntDificuldade = OptionRow(panel, "Dificuldade", "Dificuldade", -36, {"Fácil", "Normal", "Difícil"},
                                   [c](int i) { c->OnButtonChangeDificuldade(i + 1); });

  Object* team = Object::Create("Team", panel);
  UiBuilder::Place(team, {0.5f, 0.5f}, {0, -188}, {1400, 220});
  engine::Text* teamCaption = UiBuilder::Label(team, "Caption", "Seu time", 40, {360, 90}, UiColors::Gold(), true);
  teamCaption->alignment = engine::TextAnchor::MiddleLeft;
  teamCaption->gameObject()->rectTransform().anchoredPosition = {-480, 0};
  for (int i = 0; i < 3; ++i) {
    Object* slot = Object::Create("Slot" + std::to_string(i + 1), team);
    UiBuilder::Place(slot, {0.5f, 0.5f}, {kOptionX[i], 10}, {170, 170});
    auto* frame = slot->AddComponent<engine::Image>();
    frame->sprite = UiSprites::Chip();
    frame->type = engine::ImageType::Sliced;
    auto* button = slot->AddComponent<engine::Button>();
    button->targetGraphic = nullptr;
    // The click counts slots from 1, while the controller's arrays are filled from 0: Slot2 calls
    // OnButtonChangePco(2) and its pictures lie at index 1.
    const int idPco = i + 1;
    button->AddListener([c, idPco] { c->OnButtonChangePco(idPco); });
    // The portrait has no sprite and the name no text yet; the controller gets the pointers
    // through which they can be filled.
    engine::Image* portrait = UiBuilder::Picture(slot, "Portrait", {150, 150});
    c->imgQntPcos[i] = frame;
    c->imgPcos[i] = portrait;
    engine::Text* name = UiBuilder::Label(slot, "Name", "", 26, {260, 40});
    name->translate = false;
    name->gameObject()->rectTransform().anchoredPosition = {0, -104};
    c->txtPcos[i] = name;
  }

  engine::Button* online = UiBuilder::MakeButton(panel, "StartOnline", "Jogar online", UiColors::Blue(), {420, 110},
                                                 [c] { c->OnButtonStartOnlineGame(); });
  online->gameObject()->rectTransform().anchoredPosition = {-260, -364};
  engine::Button* start = UiBuilder::MakeButton(panel, "StartGame", "Jogar", UiColors::Green(), {460, 120},
                                                [c] { c->OnButtonStartGame(); });
  start->gameObject()->rectTransform().anchoredPosition = {260, -364};

  BuildChooser(canvas, c);
  panel->SetActive(true);
  return c;
}

}  // namespace truco
