/*
 * Connects the first login screen's buttons to LoginManager and holds back repeated taps. A
 * sign-in button is ignored while it pulses or while loggingIn is set. Facebook and Google taps
 * set that flag, and it falls after kLockSeconds, when the screen is enabled again, or when
 * LoginManager reports a failed sign-in.
 */
#include "game/screens/login/LoginFirstScreen.h"

#include "game/audio/SoundController.h"
#include "game/screens/YesNoMenu.h"
#include "game/screens/login/LoginManager.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/FrameTasks.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/device/Device.h"
#include "platform/engine/tween/AnimUtils.h"
#include "platform/engine/tween/TweenUtils.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"

namespace truco {

void LoginFirstScreen::Awake() {
  if (guest) guest->AddListener([this] { OnButtonGuest(); });
  if (facebook) facebook->AddListener([this] { OnButtonFacebook(); });
  if (google) google->AddListener([this] { OnButtonGoogle(); });
  if (offline) offline->AddListener([this] { OnButtonOffline(); });
  // The listener stays registered while the screen is hidden, so it checks for itself. It returns
  // false when hidden or when a question is already open, and true once it has used the key.
  backListener_ = engine::EventSystem::instance()->AddBackListener([this] {
    if (!IsShown() || YesNoMenu::IsShowing()) return false;
    YesNoMenu::Show("", kQuitQuestion, [] { engine::Engine::Current().Quit(); });
    return true;
  });
}

void LoginFirstScreen::OnDestroy() {
  // A zero id means nothing was registered, and at shutdown the event system may be gone first.
  if (backListener_ && engine::EventSystem::HasInstance()) engine::EventSystem::instance()->RemoveBackListener(backListener_);
}

void LoginFirstScreen::OnEnable() {
  loggingIn = false;
  if (offline) offline->gameObject()->SetActive(!engine::Device::InternetReachable());
}

void LoginFirstScreen::Show() {
  gameObject()->SetActive(true);
  // Must follow SetActive, whose OnEnable sets this button by reachability alone. After a failed
  // sign-in it is offered even when the network answers.
  if (offline) offline->gameObject()->SetActive(!engine::Device::InternetReachable() || !LoginManager::lastError.empty());
}

void LoginFirstScreen::Hide() { gameObject()->SetActive(false); }

bool LoginFirstScreen::IsShown() const { return gameObject()->activeInHierarchy(); }

// The pulse has two halves, out and back, and either one counts. A null button doesn't pulse.
bool LoginFirstScreen::Pulsing(engine::Button* button) const {
  engine::Object* o = button ? button->gameObject() : nullptr;
  return o && (engine::TweenUtils::IsTween(o, engine::AnimUtils::kFocusGo) ||
               engine::TweenUtils::IsTween(o, engine::AnimUtils::kFocusBack));
}

// Respects the lock but doesn't set it.
void LoginFirstScreen::OnButtonGuest() {
  if (Pulsing(guest) || loggingIn) return;
  SoundController::Play(GameSounds::clickNormal);
  engine::AnimUtils::Focus(guest->gameObject(), 0.1f, 0.6f);
  if (manager) manager->LoginGuest();
}

void LoginFirstScreen::OnButtonFacebook() {
  if (Pulsing(facebook) || loggingIn) return;
  SoundController::Play(GameSounds::clickNormal);
  engine::AnimUtils::Focus(facebook->gameObject(), 0.1f, 0.6f);
  loggingIn = true;
  // Ends the lock by time alone, even if the sign-in is still running.
  engine::ExecuteIn(this, static_cast<float>(kLockSeconds), [this] { loggingIn = false; });
  if (manager) manager->LoginFacebook();
}

void LoginFirstScreen::OnButtonGoogle() {
  if (Pulsing(google) || loggingIn) return;
  SoundController::Play(GameSounds::clickNormal);
  engine::AnimUtils::Focus(google->gameObject(), 0.1f, 0.6f);
  loggingIn = true;
  engine::ExecuteIn(this, static_cast<float>(kLockSeconds), [this] { loggingIn = false; });
  if (manager) manager->LoginGoogle();
}

// Needs no lock: LoginManager::Hide ignores a call while the layer is already fading.
void LoginFirstScreen::OnButtonOffline() {
  SoundController::Play(GameSounds::clickNormal);
  if (manager) manager->Hide();
}

}  // namespace truco
