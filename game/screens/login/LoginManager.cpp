/*
 * Takes the player from the start of the game to the menu: it checks that the services answer,
 * then keeps the open session, signs in with the stored mode, or shows the first screen. The
 * sign-in tasks report to OnSucceedLogin, SocialFailed or BackendFailed. Success runs the
 * follow-up steps and fades the layer out, while failure brings back the first screen, after
 * wiping the device if the backend's refusal is authoritative. mode_ is the way being tried now;
 * the mode in Prefs is what the next start will use.
 */
#include "game/screens/login/LoginManager.h"

#include <memory>

#include "game/audio/SoundController.h"
#include "game/backend/BackendInventory.h"
#include "game/backend/BackendLeaderboard.h"
#include "game/backend/BackendManager.h"
#include "game/backend/ServiceErrorText.h"
#include "game/screens/login/SocialErrorText.h"
#include "game/backend/BackendPrefs.h"
#include "game/screens/FadeGroup.h"
#include "game/screens/LoadSpinManager.h"
#include "game/screens/MessageManager.h"
#include "game/screens/QMTools.h"
#include "game/screens/login/AccountRestore.h"
#include "game/screens/login/GuestPanel.h"
#include "game/screens/login/LoginFirstScreen.h"
#include "game/screens/login/ProfileBlock.h"
#include "game/screens/login/SignInSteps.h"
#include "game/screens/login/UniqueDeviceLinkingPanel.h"
#include "game/state/Prefs.h"
#include "game/state/ServiceAddress.h"
#include "game/util/Logg.h"
#include "platform/cloud/client/BackendClient.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/FrameTasks.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/core/Time.h"
#include "platform/engine/device/Device.h"
#include "platform/engine/store/KeyValueStore.h"
#include "platform/engine/ui/Image.h"
#include "platform/social/FacebookManager.h"
#include "platform/social/GoogleManager.h"

namespace truco {

bool LoginManager::IsShowing() {
  LoginManager* m = instance();
  return m && m->canvas && m->canvas->activeSelf();
}

void LoginManager::Start() {
  // Lets the platform's Facebook code ask about the stored mode without knowing Prefs. It is set
  // before Begin, which may start a Facebook sign-in.
  social::FacebookManager::storedModeIsFacebook = [] { return Prefs::CurrentLoginMode() == LoginMode::Facebook; };
  StartTask(Begin());
}

engine::Task LoginManager::Begin() {
  signInFinished = false;
  // Cleared before the first screen can show, because LoginFirstScreen::Show offers the offline
  // button while an error is kept.
  lastError.clear();
  lastReason.clear();
  // With no game services named the game is played offline, and the layer
  // was never shown (see LoginScreen).
  if (!ServiceAddress::IsSet() || !BackendManager::Client()) {
    engine::Device::SetInternetReachable(false);
    LoginOffline();
    co_return;
  }
  if (canvas) canvas->SetActive(true);
  if (blocker) blocker->raycastTarget = true;
  if (loginFirstScreen) loginFirstScreen->Hide();
  // Reachable means the services named at start answer.
  auto answered = std::make_shared<int>(0);  // 0 waiting, 1 answered, 2 no answer
  BackendManager::Client()->GetTime([answered](std::int64_t) { *answered = 1; },
                                    [answered](const cloud::ServiceError&) { *answered = 2; });
  std::function<bool()> waiting = [answered] { return *answered == 0; };
  engine::WaitWhile probe(waiting);
  co_await probe;
  engine::Device::SetInternetReachable(*answered == 1);
  // No answer means offline play. An open session goes straight to hiding the layer, and otherwise
  // the stored mode decides.
  if (*answered != 1) {
    LoginOffline();
  } else if (BackendManager::IsLoggedIn()) {
    AfterLoginSteps(true, true);
  } else {
    AutoLogin();
  }
}

// Closes the sessions but, unlike LogOut, leaves the stored values and the mode in Prefs, so a
// later start can sign in the same way again.
void LoginManager::LoginOffline() {
  Logg::LogInfo(Tag, "LoginOffline");
  BackendManager::LogOut();
  social::FacebookManager::LogOut();
  social::GoogleManager::LogOut();
  mode_ = Prefs::CurrentLoginMode();
  signInFinished = true;
  StartTask(HidingTask());
}

void LoginManager::Hide() {
  if (!hiding_) StartTask(HidingTask());
}

// With no stored mode the player has to choose, so the first screen is shown. Otherwise it stays
// hidden and returns only if the sign-in fails.
void LoginManager::AutoLogin() {
  const LoginMode stored = Prefs::CurrentLoginMode();
  if (stored == LoginMode::None) {
    if (loginFirstScreen) loginFirstScreen->Show();
    return;
  }
  if (loginFirstScreen) loginFirstScreen->Hide();
  switch (stored) {
    case LoginMode::Facebook: LoginFacebook(); break;
    case LoginMode::Google: LoginGoogle(); break;
    case LoginMode::Guest: LoginGuest(); break;
    case LoginMode::None: break;
  }
}

// mode_ is set before the task starts because OnSucceedLogin and the steps after it act on mode_,
// not on Prefs.
void LoginManager::LoginFacebook() {
  mode_ = LoginMode::Facebook;
  signInFinished = false;
  StartTask(FacebookTask());
}

void LoginManager::LoginGoogle() {
  mode_ = LoginMode::Google;
  signInFinished = false;
  StartTask(GoogleTask());
}

void LoginManager::LoginGuest() {
  mode_ = LoginMode::Guest;
  signInFinished = false;
  StartTask(GuestTask());
}

void LoginManager::SocialFailed(const std::string& message) {
  // The social service gave up or was not reached: nothing the backend said
  // about the account, so the device keeps its copy. Its words go to the log.
  Logg::LogWarn(Tag, "social sign-in failed error=" + message);
  OnFailedLogin(SocialErrorText::Of(message), false);
  // Set after OnFailedLogin, which fills lastReason with the player's sentence; in the other order
  // the raw reason would be lost.
  lastReason = message;
}

void LoginManager::BackendFailed(const std::string& message) {
  // The player reads the code's sentence; the service's words go to the log.
  Logg::LogWarn(Tag, "sign-in refused by the backend error=" + message);
  const cloud::ServiceError& error = BackendManager::lastSignInError;
  // This is the path that can ask for a wipe, and it does so only when the refusal is
  // authoritative; other backend errors leave the device's copy alone.
  OnFailedLogin(ServiceErrorText::Of(error), BackendManager::IsAuthoritativeRefusal(error));
}

// Signs in at the social service, then at the backend, and fetches the profile last. As the
// account is already open by then, a failed fetch still counts as a successful sign-in.
engine::Task LoginManager::FacebookTask() {
  LoadSpinManager::Show();
  social::FacebookManager::Init({});
  const double deadline = engine::Time::time() + kFacebookInitSeconds;
  std::function<bool()> initialising = [deadline] {
    return !social::FacebookManager::IsInitialized() && engine::Time::time() < deadline;
  };
  engine::WaitWhile init(initialising);
  co_await init;
  // The wait also ends at the deadline, so only this test tells a ready service from a timeout.
  if (!social::FacebookManager::IsInitialized()) {
    SocialFailed(SocialErrorText::kTimeOut);
    co_return;
  }
  // Callbacks may arrive after a scene change has destroyed this screen; the Ref is tested before
  // each use.
  engine::Ref<LoginManager> self(this);
  social::FacebookManager::LogIn(
      [self] {
        if (!self) return;
        BackendManager::LoginFacebook(
            social::FacebookManager::GetAccessToken(),
            [self] {
              if (!self) return;
              social::FacebookManager::RetrieveData(
                  [self](const social::UserData&) {
                    if (!self) return;
                    Prefs::SetCurrentLoginMode(LoginMode::Facebook);
                    self->OnSucceedLogin();
                  },
                  // Signed in all the same; the mode is not stored.
                  [self](const std::string&) {
                    if (self) self->OnSucceedLogin();
                  });
            },
            [self](const std::string& m) {
              if (self) self->BackendFailed(m);
            });
      },
      [self](const std::string& m) {
        if (self) self->SocialFailed(m);
      });
}

// Like FacebookTask, but with no profile fetch, so the mode is stored as soon as the backend
// accepts.
engine::Task LoginManager::GoogleTask() {
  LoadSpinManager::Show();
  if (!social::GoogleManager::IsInitialized()) social::GoogleManager::Initialize();
  const double deadline = engine::Time::time() + kGoogleInitSeconds;
  std::function<bool()> initialising = [deadline] {
    return !social::GoogleManager::IsInitialized() && engine::Time::time() < deadline;
  };
  engine::WaitWhile init(initialising);
  co_await init;
  if (!social::GoogleManager::IsInitialized()) {
    SocialFailed(SocialErrorText::kTimeOut);
    co_return;
  }
  engine::Ref<LoginManager> self(this);
  social::GoogleManager::LoginGoogle(
      [self] {
        if (!self) return;
        BackendManager::LoginGoogle(
            social::GoogleManager::GetServerAuthCode(),
            [self] {
              if (!self) return;
              Prefs::SetCurrentLoginMode(LoginMode::Google);
              self->OnSucceedLogin();
            },
            [self](const std::string& m) {
              if (self) self->BackendFailed(m);
            });
      },
      [self](const std::string& m) {
        if (self) self->SocialFailed(m);
      });
}

// Has no social stage: the device's guest id goes straight to the backend, so failures are
// reported through BackendFailed alone.
engine::Task LoginManager::GuestTask() {
  LoadSpinManager::Show();
  engine::WaitForSeconds pause(0.5);
  co_await pause;
  engine::Ref<LoginManager> self(this);
  BackendManager::LoginGuest(
      UniqueDeviceLinkingPanel::GetAndroidDeviceIdGuest(),
      [self] {
        if (!self) return;
        Prefs::SetCurrentLoginMode(LoginMode::Guest);
        self->OnSucceedLogin();
      },
      [self](const std::string& m) {
        if (self) self->BackendFailed(m);
      });
}

void LoginManager::OnSucceedLogin() {
  lastError.clear();
  lastReason.clear();
  // Comes first because Apply may fill in missing parts of loginData, and the profile block is
  // redrawn after it.
  AccountRestore::Apply(BackendManager::loginData, mode_);
  // Only remembered here; HidingTask shows the welcome when the layer starts to fade. A guest
  // account that existed before gives false, as does a new Facebook one.
  welcomeDue = mode_ == LoginMode::Guest && BackendManager::loginData.justCreated;
  // A social account's photo is its face on every device it signs in on.
  if (BackendManager::loginData.linked) ProfileBlock::SetupAvatar();
  ProfileBlock::Refresh();
  LoadSpinManager::Hide();
  AfterLoginSteps(true, false);
  AccountRestore::StartAnalytics(BackendManager::loginData, mode_);
}

void LoginManager::OnFailedLogin(const std::string& errorMessage, bool wipe) {
  // Frees the buttons at once instead of leaving them locked for the rest of the two seconds.
  if (loginFirstScreen) loginFirstScreen->loggingIn = false;
  // Must be set before the first screen is shown, since its Show reads lastError to decide on the
  // offline button. An empty message becomes the general one, so a failure never looks like no
  // error.
  lastError = errorMessage.empty() ? SocialErrorText::kGeneral : errorMessage;
  lastReason = lastError;
  Logg::LogWarn(Tag, std::string("OnFailedLogin wipe=") + (wipe ? "1" : "0") + " error=" + lastError);
  LoadSpinManager::Hide();
  if (wipe) {
    // With None stored, a restart stops at the first screen instead of trying the refused account
    // again.
    Prefs::SetCurrentLoginMode(LoginMode::None);
    AfterLoginSteps(false, false);
  } else {
    // The device keeps the account's copy and its mode, so the next start
    // tries again; meanwhile the player may retry or play offline.
    BackendManager::LogOut();
    if (canvas) canvas->SetActive(true);
    if (loginFirstScreen) loginFirstScreen->Show();
  }
  signInFinished = true;
  MessageManager::Show("Erro: " + lastError);
}

// Three ways out: a fresh sign-in runs AfterLoginTask, a session that was already open only hides
// the layer, and a refused one shows the first screen and wipes the device through LogOut.
void LoginManager::AfterLoginSteps(bool login, bool alreadyLogged) {
  Logg::LogInfo(Tag, std::string("AfterLoginSteps login=") + (login ? "True" : "False"));
  LoadSpinManager::Hide();
  // The waits and the fade that follow are measured in engine time, so it has to run at normal
  // speed.
  engine::Time::SetTimeScale(1);
  if (login) {
    if (loginFirstScreen) loginFirstScreen->Hide();
    if (alreadyLogged) {
      signInFinished = true;
      StartTask(HidingTask());
    } else {
      StartTask(AfterLoginTask());
    }
    return;
  }
  if (canvas) canvas->SetActive(true);
  if (loginFirstScreen) loginFirstScreen->Show();
  LogOut();
}

engine::Task LoginManager::AfterLoginTask() {
  Logg::LogInfo(Tag, std::string("LoggingAfter start mode=") + LoginModeName(mode_));
  // If the session is gone by now, the steps are skipped, but the sign-in is still marked finished
  // and the layer still hides.
  if (BackendManager::IsLoggedIn()) {
    BackendLeaderboard::RetrieveMyScore();
    BackendInventory::RetrieveInventory([] { ProfileBlock::Refresh(); });
    ProfileBlock::Refresh();
    // Fetches are started and not waited for; only the checks below hold the layer up.
    for (const SignInSteps::Named& step : steps.Fetches()) {
      Logg::LogInfo(Tag, "LoggingAfter fetch " + step.name);
      step.fetch();
    }
    UniqueDeviceLinkingPanel* devices = UniqueDeviceLinkingPanel::Instance();
    // The task is started on the devices panel, not on this screen, and is waited for here without
    // a time limit, before the first check runs.
    engine::TaskHandle check = devices->StartTask(devices->ProcessingUniqueDevice());
    engine::WaitWhile checking = engine::WaitForTask(check);
    co_await checking;
    // Copied: a check may add steps or clear them while it runs.
    const std::vector<SignInSteps::Named> checks = steps.Checks();
    for (const SignInSteps::Named& step : checks) {
      // Each check gets its own flag. One that calls back after its time ran out then sets only
      // its own, still living flag and can't end the wait of the next check.
      auto done = std::make_shared<bool>(false);
      step.check([done] { *done = true; });
      // The limit applies to each check and not to the whole row: three checks that never answer
      // hold the layer for three times kCheckSeconds.
      const double deadline = engine::Time::time() + SignInSteps::kCheckSeconds;
      std::function<bool()> waiting = [done, deadline] { return !*done && engine::Time::time() < deadline; };
      engine::WaitWhile wait(waiting);
      co_await wait;
      Logg::LogInfo(Tag, "LoggingAfter check " + step.name + (*done ? " done" : " given up"));
    }
    AccountRestore::RaiseLogin(mode_);
    if (afterSignIn) afterSignIn();
    Logg::LogInfo(Tag, "LoggingAfter end");
  }
  // Reached with or without a session, and set before the fade, so waiters needn't wait for the
  // animation.
  signInFinished = true;
  StartTask(HidingTask());
}

engine::Task LoginManager::HidingTask() {
  // Several paths start this task. The flag lets one fade run at a time, and a second start ends
  // here.
  if (hiding_) co_return;
  hiding_ = true;
  if (loginFirstScreen) loginFirstScreen->Hide();
  // The menu takes touches while the layer fades away.
  if (blocker) blocker->raycastTarget = false;
  if (welcomeDue && BackendManager::IsLoggedIn()) {
    // Cleared before showing, so the welcome appears once even if the layer is hidden again later.
    welcomeDue = false;
    GuestPanel::Instance()->ShowWelcome();
  }
  if (SoundController* sound = SoundController::instance()) sound->PlayMusic(GameMusic::mainMusic);
  // Without a canvas group alpha starts at 0, the loop is skipped and the canvas goes off at once.
  float alpha = canvasGroup ? canvasGroup->alpha() : 0;
  while (alpha > 0) {
    engine::EndOfFrame frame;
    co_await frame;
    // The step depends on the frame's length, so the fade takes the same time at any frame rate: a
    // speed of 2 would go from 1 to 0 in half a second. The last step may pass below zero, hence
    // the clamp.
    alpha -= engine::Time::deltaTime() * fadeOutSpeedLogin;
    if (canvasGroup) canvasGroup->SetAlpha(std::max(0.f, alpha));
  }
  if (canvas) canvas->SetActive(false);
  hiding_ = false;
}

// Closes the sessions, deletes what the device's store holds and reloads the first scene, so the
// login layer begins again from an empty device. LoginOffline and the failure without a wipe avoid
// it for that reason.
void LoginManager::LogOut() {
  Logg::LogInfo(Tag, "LogOut");
  LoadSpinManager::Hide();
  BackendManager::LogOut();
  social::FacebookManager::LogOut();
  social::GoogleManager::LogOut();
  engine::KeyValueStore::Default().DeleteAll();
  engine::KeyValueStore::Default().SaveSoon();
  ProfileBlock::Reset();
  // Tests for an instance first, so that no panel is needed just to reset its flag.
  if (UniqueDeviceLinkingPanel::HasInstance()) UniqueDeviceLinkingPanel::instance()->uniqueDeviceProcessed = false;
  // The restart runs on the application object, which outlives this screen.
  if (QMTools* tools = QMTools::Instance()) {
    engine::ExecuteIn(tools, 0.2f, [] { engine::Engine::Current().scenes().LoadScene(0); });
  }
}

}  // namespace truco
