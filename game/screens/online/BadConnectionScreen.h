#pragma once
// Builds the "BadConnection" screen (the lost-connection screen of an
// online match, BadConnection) and registers it by name.

namespace engine {
class SceneManager;
}

namespace truco {

class BadConnection;

class BadConnectionScreen {
 public:
  static BadConnection* Build();
  static void Register(engine::SceneManager& scenes);
};

}  // namespace truco
