/*
 * Plays a whole sign-in with no person present, by stepping the engine frame by frame and clicking
 * the buttons that the login layer and the device panel show. SignIn loads scene 0, waits for the
 * login manager, then runs one closure between frames that both reacts to what is on screen and
 * tells whether the attempt has ended. The outcome is read from LoginManager's static fields,
 * cleared beforehand so that an earlier attempt's result is not taken for this one, and then from
 * BackendManager and Prefs.
 */
#include "game/screens/login/LoginRun.h"

#include "game/backend/BackendManager.h"
#include "game/screens/login/LoginFirstScreen.h"
#include "game/screens/login/LoginManager.h"
#include "game/screens/login/UniqueDeviceLinkingPanel.h"
#include "game/state/Prefs.h"
#include "platform/cloud/client/BackendClient.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Dispatcher.h"
#include "platform/social/IdentityProviderClient.h"
#include "platform/social/SocialConnection.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"

namespace truco {

namespace {

bool Shown(const engine::Object* o) { return o && !o->IsDestroyed() && o->activeInHierarchy(); }

}  // namespace

LoginMode LoginRun::ParseMode(const std::string& text) {
  if (text == "guest") return LoginMode::Guest;
  if (text == "facebook") return LoginMode::Facebook;
  if (text == "google") return LoginMode::Google;
  return LoginMode::None;
}

std::string LoginRun::ModeText(LoginMode mode) {
  switch (mode) {
    case LoginMode::Guest: return "guest";
    case LoginMode::Facebook: return "facebook";
    case LoginMode::Google: return "google";
    case LoginMode::None: break;
  }
  return "none";
}

std::string LoginRunResult::Line() const {
  return "signed_in mode=" + LoginRun::ModeText(mode) + " player=" + player + " nickname=" + nickname +
         " newly_created=" + (newlyCreated ? "1" : "0");
}

bool LoginRun::StepUntil(engine::Engine& engine, const std::function<bool()>& done, double maxSeconds,
                         double frameSeconds) {
  // The extra frame makes up for the truncation: 1 second at 0.25 a frame gives 4 + 1 = 5 frames.
  // frameSeconds must be above zero.
  const long frames = long(maxSeconds / frameSeconds) + 1;
  // A client that does not exist counts as idle, so a run without services never waits here.
  auto busy = [] {
    cloud::BackendClient* backend = BackendManager::ConnectedClient();
    social::IdentityProviderClient* provider = social::SocialConnection::Client();
    return (backend && backend->CallsInFlight() > 0) || (provider && provider->CallsInFlight() > 0);
  };
  for (long i = 0; i < frames; ++i) {
    if (done()) return true;
    engine.Step(frameSeconds);
    // Bounded by the clients' own time-outs, which answer every call.
    while (busy() && engine.dispatcher().Pending() == 0) engine.dispatcher().WaitForPost(std::chrono::milliseconds(50));
  }
  // Asked once more, because the last step may be the one that met the condition.
  return done();
}

LoginRunResult LoginRun::SignIn(engine::Engine& engine, const LoginRunOptions& options) {
  LoginRunResult r;
  r.mode = options.mode;
  if (options.mode == LoginMode::None) {
    r.error = "--login wants guest, facebook or google";
    return r;
  }
  const double dt = options.frameSeconds;
  auto stepUntil = [&](const std::function<bool()>& done, double seconds) {
    return StepUntil(engine, done, seconds, dt);
  };
  // A device that remembers another mode signs in with the asked one, as
  // after a sign-out and a press of its button.
  const LoginMode stored = Prefs::CurrentLoginMode();
  // With nothing stored the preference stays None, and the choice is made by the button press
  // below.
  if (stored != LoginMode::None && stored != options.mode) Prefs::SetCurrentLoginMode(options.mode);

  if (!engine.scenes().LoadScene(0) || !stepUntil([] { return LoginManager::instance() != nullptr; }, 30)) {
    r.error = "the login layer did not open";
    return r;
  }
  LoginManager::signInFinished = false;
  LoginManager::lastError.clear();
  LoginManager::lastReason.clear();
  bool pressed = false;
  auto finished = [&] {
    // signInFinished alone is not enough: without an error the layer must also have left the
    // screen, so a successful run goes on stepping through the fade.
    if (LoginManager::signInFinished && (!LoginManager::lastError.empty() || !LoginManager::IsShowing())) return true;
    LoginManager* m = LoginManager::instance();
    // The closure runs before each frame, so `pressed` limits it to one click. An error also
    // blocks the click, since the first screen comes back after a failure and a press would start
    // a second attempt.
    if (!pressed && m && m->loginFirstScreen && m->loginFirstScreen->IsShown() && LoginManager::lastError.empty()) {
      LoginFirstScreen* s = m->loginFirstScreen;
      engine::Button* button = options.mode == LoginMode::Guest      ? s->guest
                               : options.mode == LoginMode::Facebook ? s->facebook
                                                                     : s->google;
      if (button && Shown(button->gameObject())) {
        engine::EventSystem::instance()->ClickObject(button->gameObject());
        pressed = true;
      }
    }
    UniqueDeviceLinkingPanel* devices = UniqueDeviceLinkingPanel::instance();
    // The panel stays up for a while after the click; clickedConfirm, set by its listener, keeps
    // the next frames from clicking again.
    if (devices && Shown(devices->ui) && devices->confirm && !devices->clickedConfirm) {
      engine::EventSystem::instance()->ClickObject(devices->confirm->gameObject());
    }
    return false;
  };
  if (!stepUntil(finished, options.maxSeconds)) {
    r.error = "the sign-in did not end in time";
    return r;
  }
  if (!LoginManager::lastError.empty()) {
    r.error = LoginManager::lastReason.empty() ? LoginManager::lastError : LoginManager::lastReason;
    return r;
  }
  // Ending without an error does not prove there is an account, because the offline way into the
  // menu ends with nobody logged in.
  if (!BackendManager::IsLoggedIn()) {
    r.error = "no service answered: the game runs offline";
    return r;
  }
  r.signedIn = true;
  r.mode = LoginManager::Mode();
  r.player = BackendManager::loginData.backendId;
  r.nickname = Prefs::GetNickname();
  r.newlyCreated = BackendManager::loginData.justCreated;
  return r;
}

}  // namespace truco
