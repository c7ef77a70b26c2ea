/*
 * Runs the main menu, where a chosen panel slides in from the right as the former one leaves to
 * the left and the bottom buttons change to match. UpdatePanels takes the requests, keeps the
 * current id in panelManager and hands the two panels to Slide, which relies on the resting
 * positions recorded in AwakeSingleton. FirstRun opens the first panel, keeps the connection check
 * repeating and starts the music once the login is gone. OnBack answers the back key, from the
 * leaderboard down to quitting.
 */
#include "game/screens/menu/MenuMainController.h"

#include <string>

#include "game/audio/SoundController.h"
#include "game/screens/FadePanel.h"
#include "game/screens/MessageManager.h"
#include "game/screens/economy/PrizePopup.h"
#include "game/screens/SoundSettings.h"
#include "game/screens/YesNoMenu.h"
#include "game/screens/login/LoginManager.h"
#include "game/screens/menu/ConfigController.h"
#include "game/screens/menu/LeaderboardPanel.h"
#include "game/screens/menu/MenuEntryPoints.h"
#include "game/screens/menu/OfflineGameController.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/FrameTasks.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/core/Time.h"
#include "platform/engine/device/Device.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/Text.h"

namespace truco {

namespace {

// The bottom button lit for each panel id (-1: none).
int HighlightOf(int idAction) {
  // Some ids share a button: 0 and 6 light button 2, 2 and 5 light button 3. The -1 matches no
  // index, so every button is drawn unlit.
  switch (idAction) {
    case 0: return 2;
    case 1: return 0;
    case 2: return 3;
    case 3: return 1;
    case 4: return 4;
    case 5: return 3;
    case 6: return 2;
    default: return -1;
  }
}

}  // namespace

void MenuMainController::AwakeSingleton() {
  // Recorded before any slide moves a panel; a position read in the middle of a slide would become
  // a wrong resting place.
  for (engine::Object* p : {panelMenu, panelLoja, panelStats, panelWorldCup, panelFigurinhas, panelSettings})
    if (p) homes_.emplace_back(p, p->rectTransform().anchoredPosition);
  if (engine::EventSystem::HasInstance())
    backListener_ = engine::EventSystem::instance()->AddBackListener([this] { return OnBack(); });
}

void MenuMainController::OnDestroy() {
  // The listener captures `this`, so it must go before the object does. The event system may
  // already be gone at shutdown, hence the check.
  if (backListener_ && engine::EventSystem::HasInstance()) engine::EventSystem::instance()->RemoveBackListener(backListener_);
  Singleton<MenuMainController>::OnDestroy();
}

void MenuMainController::Start() { StartTask(FirstRun()); }

engine::Task MenuMainController::FirstRun() {
  UpdatePanels(firstPanel);
  CheckInternet();
  engine::EachOptions each;
  each.step = 1;
  each.onUpdate = [this] { CheckInternet(); };
  engine::ExecuteEach(this, each);
  // Sound settings and music wait until the login is closed and one more second has passed.
  co_await engine::WaitWhile([] { return LoginManager::IsShowing(); });
  co_await engine::WaitForSeconds(1);
  engine::Debug::Log("GetVolume=" + std::to_string(Prefs::GetVolume()));
  engine::Debug::Log(std::string("GetSoundOn=") + (Prefs::GetSoundOn() ? "True" : "False"));
  SoundSettings::Apply();
  if (SoundController* sound = SoundController::instance()) sound->PlayMusic(GameMusic::mainMusic);
}

// Time since the last accepted change; UpdatePanels compares it with the minimum gap and sets it
// back to 0.
void MenuMainController::Update() { TimerToChangePanel += engine::Time::deltaTime(); }

void MenuMainController::CheckInternet() {
  const bool reachable = engine::Device::InternetReachable();
  for (engine::Button* b : onlineButtons)
    if (b) b->interactable = reachable;
  for (engine::Button* b : rankingButtons)
    if (b) b->interactable = reachable;
  // Lack of a connection only disables buttons, whereas these conditions hide or show them. The
  // icon's parent is the button object, so that is what is switched.
  for (const auto& [index, offered] : offeredWhen)
    if (engine::Image* icon = bottomMainButtons[index].imgButton)
      if (engine::Object* button = icon->gameObject()->parent()) button->SetActive(offered());
}

engine::Object* MenuMainController::PanelOf(int idAction) const {
  switch (idAction) {
    case 0: return panelMenu;
    case 1: return panelLoja;
    case 2: return panelStats;
    case 3: return panelWorldCup;
    case 4: return panelFigurinhas;
    case 6: return panelSettings;
    default: return nullptr;
  }
}

// A panel that was not recorded counts as resting where it is now, and null gives a zero position,
// so Slide can ask before checking its panels.
engine::Vec2 MenuMainController::HomeOf(engine::Object* panel) const {
  for (const auto& [p, home] : homes_)
    if (p == panel) return home;
  return panel ? panel->rectTransform().anchoredPosition : engine::Vec2{};
}

void MenuMainController::UpdatePanels(int idAction) {
  ConfigController* settings = ConfigController::instance();
  // Done before any return below, so the volume is also flushed when the leaderboard opens over
  // the settings or the change is refused as too early.
  if (panelManager == 6 && idAction != 6 && settings) settings->FlushVolume();
  // The leaderboard lies over the menu and is no panel of it: panelManager stays as it was, and
  // closing the board reveals the same panel.
  if (idAction == 7) {
    if (LeaderboardPanel* board = LeaderboardPanel::instance()) board->Show();
    engine::Debug::Log("LeaderboardPanel.Show");
    return;
  }
  if (idAction == 6)
    if (ConfigController* config = ConfigController::instance()) config->UpdateUI();
  // The menu opening on its first panel is no press of the player's.
  if (panelManager != -1) SoundController::Play(GameSounds::clickNormal);
  // A request for the current panel, or one too soon after the last change, is dropped and not
  // queued.
  if (idAction == panelManager || TimerToChangePanel < kMinSecondsBetweenChanges) return;

  TimerToChangePanel = 0;
  if (panelManager != -1) SoundController::Play(GameSounds::clickNormal);
  // Panel 3 is shown without the bottom bar, so entering it hides the bar and leaving it brings
  // the bar back.
  if (bottomMain) {
    if (panelManager == -1 || panelManager == 3) bottomMain->SetActive(true);
    if (idAction == 3) bottomMain->SetActive(false);
  }
  const int lit = HighlightOf(idAction);
  for (int i = 0; i < static_cast<int>(bottomMainButtons.size()); ++i) {
    ButtonBottomLayout& b = bottomMainButtons[i];
    const bool on = i == lit;
    if (b.layoutElement) {
      b.layoutElement->preferredWidth = on ? kButtonOn.x : kButtonOff.x;
      b.layoutElement->preferredHeight = on ? kButtonOn.y : kButtonOff.y;
    }
    if (b.txtName) b.txtName->color = on ? colorOn : colorOff;
  }
  if (idAction == 3 || idAction == 4) MenuEntryPoints::RunOnShow(idAction);

  // Read before panelManager is overwritten; afterwards the opening could not be told from a later
  // change.
  const bool first = panelManager == -1;
  panelManager = idAction;
  engine::Object* newPanel = PanelOf(idAction);
  engine::Object* oldPanel = auxPanelOn;
  if (first && !oldPanel) {
    // The menu opens on its first panel in place: nothing to slide away.
    for (engine::Object* p : {panelMenu, panelLoja, panelStats, panelWorldCup, panelFigurinhas, panelSettings})
      if (p) p->SetActive(p == newPanel);
    auxPanelOn = newPanel;
    return;
  }
  StartTask(Slide(newPanel, oldPanel));
}

engine::Task MenuMainController::Slide(engine::Object* newPanel, engine::Object* oldPanel) {
  // Held as Refs and tested again after the wait, since either panel may be destroyed while the
  // slide runs.
  engine::Ref<engine::Object> in(newPanel), out(oldPanel);
  sliding_ = true;
  const engine::Vec2 inHome = HomeOf(newPanel);
  const engine::Vec2 outHome = HomeOf(oldPanel);
  if (in) {
    in->SetActive(true);
    // With a resting x of 0 and a screenWidth of 1920, the new panel starts at 1920 and moves to 0
    // while the old one moves from 0 to -1920.
    in->rectTransform().anchoredPosition = {inHome.x + screenWidth, inHome.y};
    engine::Tweens::MoveLocal(in.get(), inHome, kSlideSeconds);
  }
  if (out && out.get() != in.get())
    engine::Tweens::MoveLocal(out.get(), {outHome.x - screenWidth, outHome.y}, kSlideSeconds);
  // Set before the wait, so a change requested meanwhile takes this panel as the one to slide out.
  auxPanelOn = newPanel;
  co_await engine::WaitForSeconds(0.5);
  if (out && out.get() != in.get()) {
    // The tween is cancelled before the position is set, or it could move the panel again. The old
    // panel goes back to its resting place and is then hidden, not left off screen.
    engine::Tweens::Cancel(out.get());
    out->rectTransform().anchoredPosition = outHome;
    out->SetActive(false);
  }
  if (in) {
    engine::Tweens::Cancel(in.get());
    in->rectTransform().anchoredPosition = inHome;
  }
  sliding_ = false;
}

void MenuMainController::OnButtonOnline() {
  SoundController::Play(GameSounds::clickNormal);
  if (MenuEntryPoints::openOnline) MenuEntryPoints::openOnline();
  else engine::Engine::Current().scenes().LoadScene("OnlineLobby");
}

// True means the key was used here; false leaves it to whoever else listens. The order matters:
// dialogs above the menu come first, then the leaderboard, then the registered closers, and
// quitting is last.
bool MenuMainController::OnBack() {
  // Someone else's dialog is up: it answers the back key, or nothing does.
  if (MessageManager::IsShowing() || YesNoMenu::IsShowing() || LoginManager::IsShowing() ||
      (PrizePopup::instance && PrizePopup::instance->Showing()) ||
      FadePanel::IsAnyPanelShowing())
    return false;
  // The partner chooser closes itself on the back key.
  if (auto* offline = engine::FindObjectOfType<OfflineGameController>(true);
      offline && offline->panelPerfil && offline->panelPerfil->activeInHierarchy())
    return false;
  if (LeaderboardPanel* board = LeaderboardPanel::instance(); board && board->IsShown()) {
    board->OnButtonClose();
    return true;
  }
  // The closer added last is asked first. One that returns false had nothing to close and passes
  // the key on; empty entries are skipped.
  for (auto it = backClosers.rbegin(); it != backClosers.rend(); ++it)
    if (*it && (*it)()) return true;
  engine::Debug::Log("MenuMainController back key: quit");
  engine::Engine::Current().Quit();
  return true;
}

}  // namespace truco
