#pragma once
// The login layer laid over the menu (what "GameMenu" and "GameLogin" open
// under): the full-screen canvas with the first screen's buttons, its
// LoginManager, and the panels of the account flow that outlive screens.
// Paths: "LoginCanvas/FirstScreen/Guest" (.. Facebook, Google, Offline).

#include "game/screens/login/SignInSteps.h"

namespace truco {

class LoginManager;

struct LoginScreenOptions {
  // The identity provider's question is shown to a person when no one else
  // answers it (a headless run has no one to show it to).
  bool askInWindow = true;
  // What the rest of the game does after each sign-in.
  SignInSteps steps;
};

class LoginScreen {
 public:
  static constexpr int kSortingOrder = 500;
  static LoginManager* Build(const LoginScreenOptions& options = {});
};

}  // namespace truco
