#pragma once
// What the rest of the game does after every successful sign-in, joined to
// the login layer's steps without the layer knowing it: fetches that start
// and need not hold the layer (the leaderboards, the shop's catalog, the
// winners panel's flag), and checks the layer waits for after the device
// check and before the "login" event (the weekly winners). A check calls
// its `done` once; one that never does is given up after kCheckSeconds, so
// the menu is always reached. Set up at start by the application.
// Main thread only.

#include <functional>
#include <string>
#include <vector>

namespace truco {

class SignInSteps {
 public:
  static constexpr double kCheckSeconds = 15;

  using Fetch = std::function<void()>;
  using Check = std::function<void(std::function<void()> done)>;

  static void AddFetch(std::string name, Fetch fetch);
  static void AddCheck(std::string name, Check check);
  static void Clear();

  struct Named {
    std::string name;
    Fetch fetch;
    Check check;
  };
  static const std::vector<Named>& Fetches();
  static const std::vector<Named>& Checks();
};

}  // namespace truco
