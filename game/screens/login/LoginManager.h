#pragma once
// The login layer over the menu: it signs the player in with the stored mode
// (or the one picked on the first screen), restores the account into the
// local store, runs the steps after a sign-in (scores, inventory, the
// fetches and checks other parts join through SignInSteps, the device
// check, the "login" event) and fades away. With no service to reach it lets
// the player into the menu at once, with no account.
//
// What a failed sign-in does to the device: the local store (coins, cup,
// settings) is wiped only when the backend refused the sign-in; a time-out,
// a network error, a fault on the service's side or a social sign-in given
// up keeps it, and the first screen comes back with the error said.
// Main thread only.

#include <functional>
#include <string>

#include "game/screens/login/SignInSteps.h"
#include "game/state/LoginMode.h"
#include "platform/engine/core/Singleton.h"
#include "platform/engine/core/Task.h"

namespace engine {
class Image;
class Object;
}  // namespace engine

namespace truco {

class FadeGroup;
class LoginFirstScreen;

class LoginManager : public engine::Singleton<LoginManager> {
 public:
  static constexpr const char* Tag = "LoginManager";
  // Social services that have not answered their set-up by then fail the sign-in.
  static constexpr double kFacebookInitSeconds = 10;
  static constexpr double kGoogleInitSeconds = 5;

  engine::Object* canvas = nullptr;    // the whole layer
  FadeGroup* canvasGroup = nullptr;
  engine::Image* blocker = nullptr;    // keeps touches off the menu while shown
  LoginFirstScreen* loginFirstScreen = nullptr;
  float fadeOutSpeedLogin = 0.6f;      // alpha per second
  float fadeInSpeedLogin = 0.6f;
  // Run after each successful sign-in (set by the screen that builds the layer).
  SignInSteps steps;

  void Start() override;

  void LoginFacebook();
  void LoginGoogle();
  void LoginGuest();
  void LoginOffline();
  void AutoLogin();
  void OnSucceedLogin();
  // wipe: the backend refused the sign-in, so the device's copy of the
  // account goes (see the header note).
  void OnFailedLogin(const std::string& errorMessage, bool wipe);
  void AfterLoginSteps(bool login, bool alreadyLogged);
  // Fades the layer out without signing in.
  void Hide();

  // Signs out everywhere, wipes the local store and restarts the application.
  static void LogOut();
  // The login layer is up (its canvas enabled).
  static bool IsShowing();
  // The mode of the sign-in now running or last finished.
  static LoginMode Mode() { return HasInstance() ? instance()->mode_ : LoginMode::None; }
  // Whether the guest welcome is owed to the account created by the last
  // sign-in; shown once.
  static inline bool welcomeDue = false;
  // The last sign-in has finished all its steps (the layer may still fade).
  static inline bool signInFinished = false;
  // Run once a sign-in's own steps are done (the menu downloads the boards
  // and looks for last week's winners).
  static inline std::function<void()> afterSignIn;
  // The error of the last failed sign-in ("" when none).
  static inline std::string lastError;
  // The reason as the failing layer gave it (the social layer's English
  // words), for the log and the headless run's last line.
  static inline std::string lastReason;

 private:
  engine::Task Begin();
  engine::Task FacebookTask();
  engine::Task GoogleTask();
  engine::Task GuestTask();
  engine::Task AfterLoginTask();
  engine::Task HidingTask();
  void SocialFailed(const std::string& message);
  void BackendFailed(const std::string& message);

  LoginMode mode_ = LoginMode::None;
  bool hiding_ = false;
};

}  // namespace truco
