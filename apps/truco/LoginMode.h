#pragma once
// `truco --headless --login guest|facebook|google [--idp-user NAME]`: the
// sign-in through the real login layer on the virtual clock, the identity
// provider's question answered with NAME. Prints
// "signed_in mode=M player=ID nickname=N newly_created=0|1" as the last line,
// or "sign_in_failed error=..." and exits 1.

#include <cstdint>
#include <string>

#include "game/screens/login/LoginRun.h"

namespace engine {
class Engine;
}

namespace truco {

struct LoginModeOptions {
  LoginMode mode = LoginMode::None;
  std::string idpUser;  // empty: nobody answers the provider
  std::uint64_t seed = 1;
  std::string logPath;
};

class LoginCommand {
 public:
  static int Run(const LoginModeOptions& options);
  // The sign-in inside a run that goes on (autoplay); prints the line.
  // False when it failed (the reason printed on stderr).
  static bool SignIn(engine::Engine& engine, const LoginModeOptions& options);
};

}  // namespace truco
