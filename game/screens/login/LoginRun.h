#pragma once
// A sign-in played headless through the real login layer, as a person
// would: the application starts at place 0, the menu opens under the login
// layer, which signs in by itself with the stored mode or waits on its first
// screen, where the button of the asked mode is pressed; a panel asking to
// move the account to this device is confirmed. The provider's question is
// answered by whoever was installed (AccountPrompt::Fixed for --idp-user).

#include <functional>
#include <string>

#include "game/state/LoginMode.h"

namespace engine {
class Engine;
}

namespace truco {

struct LoginRunOptions {
  LoginMode mode = LoginMode::Guest;
  double frameSeconds = 1.0 / 60;
  double maxSeconds = 120;  // virtual seconds before the run gives up
};

struct LoginRunResult {
  bool signedIn = false;
  LoginMode mode = LoginMode::None;
  std::string player, nickname;
  bool newlyCreated = false;
  std::string error;
  // "signed_in mode=guest player=ID nickname=N newly_created=0|1"
  std::string Line() const;
};

class LoginRun {
 public:
  static LoginRunResult SignIn(engine::Engine& engine, const LoginRunOptions& options);
  // Steps frames until `done` holds, at most maxSeconds of virtual time.
  // While a call to the services is on its way the virtual clock waits for
  // it, as a window's frames would: a headless run must not outrun the
  // network.
  static bool StepUntil(engine::Engine& engine, const std::function<bool()>& done, double maxSeconds,
                        double frameSeconds);
  // "guest", "facebook", "google" -> the mode; None for anything else.
  static LoginMode ParseMode(const std::string& text);
  static std::string ModeText(LoginMode mode);
};

}  // namespace truco
