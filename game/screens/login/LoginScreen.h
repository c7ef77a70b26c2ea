#pragma once
// The login layer laid over the menu (what "GameMenu" and "GameLogin" open
// under): the full-screen canvas with the first screen's buttons, its
// LoginManager, and the panels of the account flow that outlive screens.
// Paths: "LoginCanvas/FirstScreen/Guest" (.. Facebook, Google, Offline).

namespace truco {

class LoginManager;

class LoginScreen {
 public:
  static constexpr int kSortingOrder = 500;
  static LoginManager* Build();
};

}  // namespace truco
