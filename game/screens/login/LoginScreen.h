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
  // Whether the identity provider's question is shown to a person when no
  // one else answers it (a headless run has no one to show it to).
  inline static bool askInWindow = true;
  static LoginManager* Build();
};

}  // namespace truco
