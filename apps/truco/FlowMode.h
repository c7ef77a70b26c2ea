#pragma once
// `truco --headless --flow daily|freecoins|video|buy:ITEM|open:KIND|cup`:
// signs in (guest unless --login says otherwise), opens the economy's panels
// on the menu and drives one flow through their buttons against the game
// services, then prints, as its last line,
//   coins_before=X coins_after=Y items=tradiciona01:N,especial01:N,...
// with the balance and pack counts the server holds before and after.
// The cup plays every match of a whole cup (the automatic player on the
// match screen), printing "cup round=N result=win|lose" after each, then
// takes the prize of a won cup or starts a new one after a lost cup.
// Exits 1 with "flow_failed error=..." when the flow could not be run.

#include <cstdint>
#include <string>

#include "apps/truco/LoginMode.h"

namespace truco {

struct FlowModeOptions {
  std::string flow;
  LoginModeOptions login;
};

class FlowMode {
 public:
  // Empty when the flow's name is one of the contract's; otherwise why not.
  static std::string Validate(const std::string& flow);
  static int Run(FlowModeOptions options);
};

}  // namespace truco
