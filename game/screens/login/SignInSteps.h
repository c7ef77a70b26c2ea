#pragma once
// What the rest of the game does after every successful sign-in, joined to
// the login layer's steps without the layer knowing it: fetches that start
// and need not hold the layer (the leaderboards, the shop's catalog, the
// advert), and checks the layer waits for after the device check and before
// the "login" event (the weekly winners). A check calls its `done` once; one
// that never does is given up after kCheckSeconds, so the menu is always
// reached. Composed with the screens and handed to each login layer they
// build. Main thread only.

#include <functional>
#include <string>
#include <vector>

namespace truco {

class SignInSteps {
 public:
  static constexpr double kCheckSeconds = 15;

  using Fetch = std::function<void()>;
  using Check = std::function<void(std::function<void()> done)>;

  void AddFetch(std::string name, Fetch fetch);
  void AddCheck(std::string name, Check check);

  struct Named {
    std::string name;
    Fetch fetch;
    Check check;
  };
  const std::vector<Named>& Fetches() const { return fetches_; }
  const std::vector<Named>& Checks() const { return checks_; }

 private:
  std::vector<Named> fetches_;
  std::vector<Named> checks_;
};

}  // namespace truco
