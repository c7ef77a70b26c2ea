#pragma once
// The client's screens, in build-list order. The first one is where the
// window starts; --screen picks another by name. Screens of the game are
// added here as they come.

#include <memory>

namespace engine {
class SceneManager;
}

namespace truco {

class GameScreens;

class ClientScreens {
 public:
  // The game's screens, the match screen drawn by its views, then the
  // review screens; returns the game's screens' options.
  static std::shared_ptr<GameScreens> RegisterAll(engine::SceneManager& scenes);
};

}  // namespace truco
