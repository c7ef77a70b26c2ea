/*
 * Keeps an account tied to one device at a time. ProcessingUniqueDevice compares the device id the
 * account holds with this device's own ids and, when they differ, has LinkingNewDevice ask the
 * player and move the account by unlinking and then linking it. Beside that, Checking loops from
 * the moment the panel wakes, asking the backend at intervals which device holds the account and
 * signing out when it is another. The two meet in uniqueDeviceProcessed, which arms the watch only
 * after the device step, and in loginData.androidId.
 */
#include "game/screens/login/UniqueDeviceLinkingPanel.h"

#include <memory>

#include "game/audio/SoundController.h"
#include "game/backend/BackendLink.h"
#include "game/backend/BackendManager.h"
#include "game/screens/FadePanel.h"
#include "game/screens/LoadSpinManager.h"
#include "game/screens/MessageManager.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/login/LoginManager.h"
#include "game/util/Logg.h"
#include "platform/cloud/client/BackendClient.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/device/Device.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;

namespace {
// Higher than the login layer's 500, so that the question can appear over it.
constexpr int kSortingOrder = 750;
}

// For a device identifier "abc" this gives "abc_Game", and the guest form below gives
// "abc_Game_Guest". The deviceIdentifier hook, when set, replaces the real identifier. HasInstance
// is checked first so that asking for an id does not need a panel.
std::string UniqueDeviceLinkingPanel::GetDeviceAndroidDeviceId() {
  UniqueDeviceLinkingPanel* panel = HasInstance() ? instance() : nullptr;
  return (panel && panel->deviceIdentifier ? panel->deviceIdentifier() : engine::Device::UniqueIdentifier()) + "_Game";
}

std::string UniqueDeviceLinkingPanel::GetAndroidDeviceIdGuest() { return GetDeviceAndroidDeviceId() + "_Guest"; }

UniqueDeviceLinkingPanel* UniqueDeviceLinkingPanel::Instance() {
  if (UniqueDeviceLinkingPanel* p = instance()) return p;
  return Spawn();
}

UniqueDeviceLinkingPanel* UniqueDeviceLinkingPanel::Spawn() {
  Object* layer = UiBuilder::Layer("UniqueDeviceLinkingPanel", kSortingOrder);
  Object* back = UiBuilder::Backdrop(layer, "background");
  Object* panel = UiBuilder::Panel(back, "Panel", {1200, 600})->gameObject();
  UiBuilder::Label(panel, "Title", "Outro aparelho", 56, {1000, 90}, UiColors::Gold(), true)
      ->gameObject()->rectTransform().anchoredPosition = {0, 200};
  UiBuilder::Label(panel, "Text", kQuestion, 36, {1060, 200})->gameObject()->rectTransform().anchoredPosition = {0, 40};
  engine::Button* yes = UiBuilder::MakeButton(panel, "Confirm", "Usar aqui", UiColors::Green(), {400, 104});
  yes->gameObject()->rectTransform().anchoredPosition = {-230, -180};
  engine::Button* noButton = UiBuilder::MakeButton(panel, "No", "Não", UiColors::Gray(), {400, 104});
  noButton->gameObject()->rectTransform().anchoredPosition = {230, -180};
  engine::Button* closeButton = UiBuilder::MakeButton(panel, "Close", "X", UiColors::Red(), {90, 90});
  closeButton->gameObject()->rectTransform().anchoredPosition = {545, 245};

  // Waking the component runs AwakeSingleton, which hooks up only the buttons already set, so the
  // layer stays inactive until the fields are filled.
  layer->SetActive(false);
  auto* p = layer->AddComponent<UniqueDeviceLinkingPanel>();
  p->ui = back;
  p->confirm = yes;
  p->no = noButton;
  p->close = closeButton;
  // Only the backdrop is hidden. The layer itself becomes active, because the component on it runs
  // the watch while no question is shown.
  back->SetActive(false);
  layer->SetActive(true);
  // If another panel already holds the singleton, the caller gets that one and not the duplicate
  // just built.
  return p->IsDuplicate() ? instance() : p;
}

void UniqueDeviceLinkingPanel::AwakeSingleton() {
  if (confirm) confirm->AddListener([this] { OnClickConfirm(); });
  if (close) close->AddListener([this] { OnClickClose(); });
  if (no) no->AddListener([this] { OnClickClose(); });
  StartTask(Checking());
}

void UniqueDeviceLinkingPanel::Show() {
  if (ui && !ui->activeSelf()) FadePanel::FadeIn(ui);
}

void UniqueDeviceLinkingPanel::Hide() {
  if (ui && ui->activeSelf()) FadePanel::FadeOut(ui);
}

// The click handlers only raise flags; LinkingNewDevice waits on them and does the work.
void UniqueDeviceLinkingPanel::OnClickConfirm() { clickedConfirm = true; }

void UniqueDeviceLinkingPanel::OnClickClose() {
  SoundController::Play(GameSounds::clickNormal);
  declined = true;
}

engine::Task UniqueDeviceLinkingPanel::ProcessingUniqueDevice() {
  // Disarms the watch while the question is open; otherwise it could find the other device's id
  // and sign the player out before an answer is given.
  uniqueDeviceProcessed = false;
  Logg::LogInfo(Tag, "ProcessingUniqueDevice start");
  oldId = BackendManager::loginData.androidId;
  // An account with no device id is not treated as new. Either of this device's ids counts as its
  // own, so on device "abc" an account holding "abc_Game_Guest" raises no question.
  isNewDevice = !oldId.empty() && oldId != GetDeviceAndroidDeviceId() && oldId != GetAndroidDeviceIdGuest();
  if (*isNewDevice) {
    engine::TaskHandle linking = StartTask(LinkingNewDevice());
    engine::WaitWhile waiting = engine::WaitForTask(linking);
    co_await waiting;
  }
  uniqueDeviceProcessed = true;
  Logg::LogInfo(Tag, "ProcessingUniqueDevice end");
}

engine::Task UniqueDeviceLinkingPanel::LinkingNewDevice() {
  Show();
  // The panel is reused, so answers left from an earlier question are cleared before the wait; a
  // stale flag would end it at once.
  clickedConfirm = false;
  declined = false;
  engine::WaitUntil answered([this] { return clickedConfirm || declined; });
  co_await answered;
  if (declined) {
    // Not moved: this device signs out and the other keeps the account.
    Hide();
    LoginManager::LogOut();
    co_return;
  }
  LoadSpinManager::Show();
  engine::WaitForSeconds pause(0.5);
  co_await pause;
  Hide();
  SoundController::Play(GameSounds::clickNormal);

  // Shared between this task and the callbacks, so the number stays valid whichever of them ends
  // last.
  auto result = std::make_shared<int>(0);  // 0 waiting, 1 done, 2 failed
  BackendLink::Unlink([result] { *result = 1; }, [result] { *result = 2; });
  // Tests only the shared number, so the same function serves the wait for the link further down.
  // That is why the number goes back to 0 before Link: the 1 left by the unlink would end the
  // second wait immediately.
  std::function<bool()> unlinking = [result] { return *result == 0; };
  engine::WaitWhile unlinked(unlinking);
  co_await unlinked;
  if (*result == 2) {
    // A failed unlink ends the move as a failed link does.
    LoginManager::LogOut();
    co_return;
  }
  LoadSpinManager::Hide();
  engine::WaitForSeconds settle(0.5);
  co_await settle;

  *result = 0;
  // The account is linked under the plain device id even if it was held under a guest one.
  BackendLink::Link(GetDeviceAndroidDeviceId(), [result] { *result = 1; }, [result] { *result = 2; });
  engine::WaitWhile linking(unlinking);
  co_await linking;
  if (*result == 2) {
    LoginManager::LogOut();
    co_return;
  }
  // The account is this device's now: its own watch must not sign it out.
  BackendManager::loginData.androidId = GetDeviceAndroidDeviceId();
  Hide();
}

void UniqueDeviceLinkingPanel::SignOutMoved() {
  // Once: the next sign-in's device step arms the watch again.
  uniqueDeviceProcessed = false;
  Logg::LogWarn(Tag, "Checking: the account is on another device, signing out");
  LoginManager::LogOut();
  MessageManager::Show(kSignedOutText);
}

// Each round waits for a login, for the login layer to finish its steps, and then for a full
// period. Every `continue` comes after that pause, so a skipped round cannot turn into a busy
// loop.
engine::Task UniqueDeviceLinkingPanel::Checking() {
  for (;;) {
    engine::WaitUntil signedIn([] { return BackendManager::IsLoggedIn(); });
    co_await signedIn;
    engine::WaitWhile layer([] { return LoginManager::IsShowing() && !LoginManager::signInFinished; });
    co_await layer;
    engine::WaitForSeconds period(kWatchSeconds);
    co_await period;
    // Checked after the pause, since the player may have signed out or a new device step may have
    // begun meanwhile. askInFlight_ keeps a slow answer from being joined by a second request.
    if (!uniqueDeviceProcessed || !BackendManager::IsLoggedIn() || askInFlight_) continue;
    cloud::BackendClient* client = BackendManager::Client();
    if (!client) continue;
    // The backend says which device holds the account; the answer to a
    // session it ended is its own error, never a network one.
    askInFlight_ = true;
    cloud::InfoRequest request;
    request.accountInfo = true;
    // The answer can come after the panel is destroyed; both callbacks test this reference before
    // touching a field.
    engine::Ref<UniqueDeviceLinkingPanel> self(this);
    // Both answers look at uniqueDeviceProcessed again, because it may have been cleared while the
    // call was on its way. An empty device id signs nobody out. Of the errors only a revoked
    // session does; after any other, the flag is released and a later round asks again.
    client->GetCombinedInfo(
        request,
        [self](const cloud::CombinedInfo& info) {
          if (!self) return;
          self->askInFlight_ = false;
          if (!info.accountInfo || !self->uniqueDeviceProcessed) return;
          const std::string device = info.accountInfo->androidDeviceId;
          BackendManager::loginData.androidId = device;
          if (!device.empty() && device != GetDeviceAndroidDeviceId() && device != GetAndroidDeviceIdGuest()) {
            self->SignOutMoved();
          }
        },
        [self](const cloud::ServiceError& e) {
          if (!self) return;
          self->askInFlight_ = false;
          if (BackendManager::IsSessionRevoked(e) && self->uniqueDeviceProcessed) self->SignOutMoved();
        });
  }
}

}  // namespace truco
