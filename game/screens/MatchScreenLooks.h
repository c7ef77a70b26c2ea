#pragma once
// How a match screen is drawn: what dresses the elements MatchScene built,
// and the pictures drawn while the loading screen shows the screen coming.
// Given to the game's screens by whoever composes them.

#include <functional>
#include <vector>

#include "game/screens/match/MatchScene.h"
#include "platform/engine/core/SceneManager.h"

namespace truco {

struct MatchScreenLooks {
  std::function<void(MatchScene&)> dress;
  std::vector<engine::PreparationStep> preparation;
};

}  // namespace truco
