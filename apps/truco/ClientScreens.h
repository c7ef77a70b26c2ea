#pragma once
// The client's screens, in build-list order. The first one is where the
// window starts; --screen picks another by name. Screens of the game are
// added here as they come.

namespace engine {
class SceneManager;
}

namespace truco {

class ClientScreens {
 public:
  static void RegisterAll(engine::SceneManager& scenes);
};

}  // namespace truco
