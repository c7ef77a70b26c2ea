// MatchScreenView: joining the game's screens.
#include "game/screens/match/MatchScreenView.h"

#include "game/screens/GameScreens.h"

namespace truco {

// The static flag makes a repeated call do nothing; registering the hook twice would dress each
// match screen twice.
void MatchScreenView::Install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  GameScreens::AddMatchScreenHook([](MatchScene& s) { Attach(s); });
  for (auto& step : PreparationSteps()) GameScreens::AddMatchPreparation(step);
}

}  // namespace truco
