#pragma once
// `truco --headless --autoplay`: one offline match through the real screens
// with the local seat played by the automatic player, on the virtual clock.
// Prints the result as the last line; with a screenshot path, saves the end
// screen drawn by the software renderer.

#include <cstdint>
#include <string>

#include "apps/truco/LoginMode.h"
#include "game/screens/AutoplayRun.h"

namespace truco {

struct AutoplayModeOptions {
  AutoplayOptions match;
  std::uint64_t seed = 1;
  std::string screenshotPath;
  int width = 1920, height = 1080;
  std::string logPath;  // empty: the log goes to stderr only
  bool debug = false;   // the match's debug overlay
  // Set: the match is played signed in (its rewards reach the account).
  LoginModeOptions login;
};

class AutoplayMode {
 public:
  // The process exit code: 0 when the match was played to its end.
  static int Run(const AutoplayModeOptions& options);
};

}  // namespace truco
