/*
 * Builds the main menu on top of an existing "MenuCanvas" and wires its parts together. Build
 * makes the panels, hands them to a MenuMainController held on an inactive object, adds the bottom
 * bar and the two top buttons, and then activates that object. Taps on the bottom bar go through
 * OnBottomButton, which either opens an economy popup or passes the panel id to the controller's
 * UpdatePanels. Static hooks on LoginManager and ProfileBlock are set last, so a finished sign-in
 * or a changed picture reaches the boards and the profile.
 */
#include "game/screens/menu/MenuMainScreen.h"

#include <string>

#include "game/art/ArtLibrary.h"
#include "game/audio/SoundController.h"
#include "game/screens/QMTools.h"
#include "game/screens/cup/WorldCupController.h"
#include "game/screens/economy/EconomyPanels.h"
#include "game/screens/economy/InappController.h"
#include "game/screens/economy/PacksController.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/UiSprites.h"
#include "game/screens/login/LoginManager.h"
#include "game/screens/login/ProfileBlock.h"
#include "game/screens/menu/ConfigController.h"
#include "game/screens/menu/LeaderboardPanel.h"
#include "game/screens/menu/LeaderboardWinnersPanel.h"
#include "game/screens/menu/MenuEntryPoints.h"
#include "game/screens/menu/MenuMainController.h"
#include "game/screens/menu/MenuWidgets.h"
#include "game/screens/menu/OfflineGameController.h"
#include "game/screens/menu/StatsController.h"
#include "game/screens/menu/UILeaderboardItem.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/HorizontalLayoutGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Color;
using engine::Object;

namespace {

// A panel another part of the game fills; null when nobody does.
Object* FilledPanel(Object* canvas, const std::string& name, int id) {
  // A filler has to be registered before Build runs, because the panel is made just this once.
  // OnBottomButton asks the same registry at tap time to choose between panel and popup.
  const MenuEntryPoints::Filler* filler = MenuEntryPoints::FillerFor(id);
  if (!filler) return nullptr;
  Object* panel = Object::Create(name, canvas);
  panel->rectTransform().Stretch();
  (*filler)(panel);
  // The filler runs while the panel is active, so components it adds can wake at once; hiding
  // first would put that off until the panel is shown.
  panel->SetActive(false);
  return panel;
}

engine::SpritePtr IconFor(int panelId) {
  ArtLibrary& art = ArtLibrary::Shared();
  switch (panelId) {
    case 1: return art.Icon(IconKind::Coin);
    case 3: return art.Icon(IconKind::PackWorldCup);
    case 0: return art.CardBack();
    // The portrait follows the avatar stored at the moment the bar is built.
    case 2: return OfflineGameController::PartnerPortrait(Prefs::GetAvatar());
    default: return art.Icon(IconKind::PackTraditional);
  }
}

const char* LabelFor(int panelId) {
  switch (panelId) {
    case 1: return "Loja";
    case 3: return "Copa";
    case 0: return "Jogar";
    case 2: return "Perfil";
    default: return "Figurinhas";
  }
}

// The shop and the packs open as the economy's popups unless someone fills their panels.
void OnBottomButton(MenuMainController* c, int panelId) {
  // Without a filler the cup opens through its own controller. If that does not exist either, the
  // tap ends here with no sound and no change of panel.
  if (panelId == MenuEntryPoints::kCup && !MenuEntryPoints::FillerFor(panelId)) {
    if (!WorldCupController::instance) return;
    SoundController::Play(GameSounds::clickNormal);
    WorldCupController::instance->Open();
    return;
  }
  // These popups do not pass through UpdatePanels, so panelManager keeps its value and the click
  // has to be played here.
  if (!MenuEntryPoints::FillerFor(panelId) && (panelId == MenuEntryPoints::kShop || panelId == MenuEntryPoints::kPacks)) {
    SoundController::Play(GameSounds::clickNormal);
    if (panelId == MenuEntryPoints::kShop) EconomyPanels::OpenShop();
    else EconomyPanels::OpenPacks();
    return;
  }
  c->UpdatePanels(panelId);
}

void BottomBar(Object* canvas, MenuMainController* c) {
  Object* bar = Object::Create("BottomMain", canvas);
  // Anchored to the bottom edge with its centre at 72, half of its height of 144, so the bar
  // covers 0 to 144 from the bottom.
  UiBuilder::Place(bar, {0.5f, 0}, {0, 72}, {1920, 144});
  auto* back = bar->AddComponent<engine::Image>();
  back->color = Color::Rgb8(10, 20, 28, 215);
  Object* row = Object::Create("Buttons", bar);
  UiBuilder::Place(row, {0.5f, 0.5f}, {0, 0}, {1900, 300});
  // Laid out at the sizes of a tall phone bar, drawn at half size.
  row->rectTransform().localScale = {0.46f, 0.46f, 1};
  // Five buttons of 277 and four gaps of 60 take 1625 of the row's 1900 units, about 748 once
  // drawn at 0.46. The slack leaves room for a lit button to grow to 300.
  auto* layout = row->AddComponent<engine::HorizontalLayoutGroup>();
  layout->spacing = 60;
  layout->childAlignment = engine::TextAnchor::MiddleCenter;
  for (int i = 0; i < 5; ++i) {
    const int panelId = MenuMainScreen::kButtonPanels[i];
    engine::Button* b = UiBuilder::MakeButton(row, "Button" + std::to_string(i), "", Color::Rgb8(30, 52, 68),
                                              {MenuMainController::kButtonOff.x, MenuMainController::kButtonOff.y},
                                              [c, panelId] { OnBottomButton(c, panelId); });
    Object* o = b->gameObject();
    // The layout group sizes the buttons by these preferred sizes. The element is also handed to
    // the controller, next to the on and off sizes it declares.
    auto* element = o->AddComponent<engine::LayoutElement>();
    element->preferredWidth = MenuMainController::kButtonOff.x;
    element->preferredHeight = MenuMainController::kButtonOff.y;
    Object* iconObject = Object::Create("Icon", o);
    iconObject->rectTransform().Stretch();
    // On stretched anchors the size is relative to the button: 277 - 90 by 274 - 110 gives 187 by
    // 164. The shift of 30 upwards leaves the lower edge to the label.
    iconObject->rectTransform().sizeDelta = {-90, -110};
    iconObject->rectTransform().anchoredPosition = {0, 30};
    auto* icon = iconObject->AddComponent<engine::Image>();
    icon->sprite = IconFor(panelId);
    icon->preserveAspect = true;
    // The icon covers the button, so it stays out of hit testing and leaves the taps to the
    // button.
    icon->raycastTarget = false;
    engine::Text* label = nullptr;
    // MakeButton was given an empty label; its text child is filled and moved here. It hangs on
    // the bottom edge, 8 up, 80 tall and 40 wider than the button. Without that child the stored
    // label stays null.
    if (Object* t = o->Find("Text")) {
      label = t->GetComponent<engine::Text>();
      label->text = LabelFor(panelId);
      label->fontSize = 56;
      t->rectTransform().anchorMin = {0, 0};
      t->rectTransform().anchorMax = {1, 0};
      t->rectTransform().pivot = {0.5f, 0};
      t->rectTransform().anchoredPosition = {0, 8};
      t->rectTransform().sizeDelta = {40, 80};
      t->SetAsLastSibling();  // over the icon
    }
    // Indexed by position in the bar, not by panel id: entry 0 is the shop (panel 1) and entry 2
    // is home (panel 0). The indexes in offeredWhen count the same way.
    c->bottomMainButtons[i] = ButtonBottomLayout{label, element, icon};
  }
  c->bottomMain = bar;
  // The shop, packs and cup are the economy's panels, put on the menu by
  // MenuEconomy::Attach; until they are there, their buttons are not offered.
  c->offeredWhen = {{0, [] { return MenuEntryPoints::FillerFor(MenuEntryPoints::kShop) || InappController::instance; }},
                    {1, [] { return MenuEntryPoints::FillerFor(MenuEntryPoints::kCup) || WorldCupController::instance; }},
                    {4, [] { return MenuEntryPoints::FillerFor(MenuEntryPoints::kPacks) || PacksController::instance; }}};
}

// The position is measured from the middle of the canvas's top edge, so a negative y moves the
// button down.
engine::Button* TopButton(Object* canvas, const std::string& name, const std::string& label, engine::Vec2 at,
                          std::function<void()> onClick) {
  engine::Button* b = UiBuilder::MakeButton(canvas, name, label, Color::Rgb8(30, 52, 68), {170, 84}, std::move(onClick));
  UiBuilder::Place(b->gameObject(), {0.5f, 1}, at, {170, 84});
  if (Object* t = b->gameObject()->Find("Text")) t->GetComponent<engine::Text>()->fontSize = 30;
  return b;
}

}  // namespace

MenuMainController* MenuMainScreen::Build() {
  // GameMenuScreen has to have built the canvas before; without it nothing is made and the caller
  // gets null.
  Object* canvas = engine::FindByPath("MenuCanvas");
  if (!canvas) return nullptr;
  // The home panel and the title make room for the bars.
  if (Object* title = canvas->Find("Title")) {
    title->GetComponent<engine::Text>()->fontSize = 84;
    title->rectTransform().anchoredPosition = {0, 455};
  }
  Object* home = canvas->Find("PanelOffline");
  if (home) {
    home->rectTransform().localScale = {0.92f, 0.92f, 1};
    home->rectTransform().anchoredPosition = {0, -12};
  }
  // Set before the leaderboard is built further down, so its rows can already find a default
  // picture.
  UILeaderboardItem::defaultAvatar = OfflineGameController::PartnerPortrait(0);

  Object* stats = MenuWidgets::MenuPanel(canvas, "PanelStats", "");
  Object* settings = MenuWidgets::MenuPanel(canvas, "PanelSettings", "Configurações");
  Object* loja = FilledPanel(canvas, "PanelLoja", MenuEntryPoints::kShop);
  Object* cup = FilledPanel(canvas, "PanelWorldCup", MenuEntryPoints::kCup);
  Object* packs = FilledPanel(canvas, "PanelFigurinhas", MenuEntryPoints::kPacks);

  // References go in while the controller's object is inactive, so its Awake sees them.
  Object* holder = Object::Create("MenuMain", canvas);
  holder->SetActive(false);
  auto* c = holder->AddComponent<MenuMainController>();
  c->panelMenu = home;
  c->panelStats = stats;
  c->panelSettings = settings;
  c->panelLoja = loja;
  c->panelWorldCup = cup;
  c->panelFigurinhas = packs;
  // The bar fills bottomMain, bottomMainButtons and offeredWhen, so it too belongs before the
  // holder is activated.
  BottomBar(canvas, c);

  // Built ahead of the top buttons because the profile's own ranking button joins the
  // rankingButtons list below.
  StatsController* profile = StatsController::Build(stats);
  ConfigController::Build(settings);
  stats->SetActive(false);
  settings->SetActive(false);

  // Id 7 is the leaderboard overlay and 6 the settings, which have no button in the bottom bar.
  // The two sit 290 either side of the middle.
  engine::Button* ranking = TopButton(canvas, "TopRanking", "Ranking", {290, -85}, [c] { c->UpdatePanels(7); });
  TopButton(canvas, "TopSettings", "Ajustes", {-290, -85}, [c] { c->UpdatePanels(6); });
  c->rankingButtons = {ranking, profile->rankingButton};
  if (home)
    if (Object* online = home->Find("StartOnline")) c->onlineButtons.push_back(online->GetComponent<engine::Button>());

  LeaderboardPanel::Build();
  LeaderboardWinnersPanel::Build(canvas);
  // Waking the controller comes after the button lists and both leaderboard panels are in place,
  // so nothing it looks up on waking is still to be made.
  holder->SetActive(true);

  // The sign-in's last steps: both boards, then last week's winners.
  LoginManager::afterSignIn = [] {
    LeaderboardPanel::DownloadLeaderboardData();
    if (LeaderboardWinnersPanel* winners = LeaderboardWinnersPanel::instance()) winners->Check();
  };
  // A new avatar or the photo shows at once in the top bar and the profile.
  if (auto* offline = engine::FindObjectOfType<OfflineGameController>(true))
    offline->onProfileChanged = [] { ProfileBlock::Refresh(); };
  // The hook is static and can outlive the menu, so it captures nothing and looks the controllers
  // up on each call. The settings are redrawn just while they are the panel on show (6).
  ProfileBlock::refreshed = [] {
    if (StatsController* s = StatsController::instance()) s->LoadPerfilImage();
    if (MenuMainController* m = MenuMainController::instance())
      if (ConfigController* config = ConfigController::instance(); config && m->panelManager == 6) config->UpdateUI();
  };
  return c;
}

}  // namespace truco
