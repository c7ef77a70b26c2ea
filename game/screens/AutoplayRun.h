#pragma once
// One offline match played headless through the real screens, as a person
// would: the application starts at place 0, the setup panel's buttons are
// pressed through the event system, the start button goes through the
// loading screen to the match screen, where the automatic player taps the
// cards and presses the controls, until the end panel shows. The screens
// must be registered on the engine first (GameScreens::Register), `screens`
// being what that gave.

#include <string>

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace truco {

class GameScreens;

struct AutoplayOptions {
  int players = 1;   // per team
  int variant = 1;   // modalidade
  int bestOf = 1;
  double frameSeconds = 1.0 / 60;
  // Virtual seconds a match may take before the run gives up.
  double maxSeconds = 6 * 3600;
};

struct AutoplayResult {
  bool finished = false;
  bool won = false;
  int gamesWon = 0, gamesLost = 0;
  int coinsBefore = 0, coinsAfter = 0;
  int experienceBefore = 0, experienceAfter = 0;
  std::string error;  // set when the run could not be played
  // "result=win games=2-1 coins_before=.. coins_after=.. experience_before=.. experience_after=.."
  std::string Line() const;
};

class AutoplayRun {
 public:
  // Empty when the options can be played; otherwise why not.
  static std::string Validate(const AutoplayOptions& options);
  static AutoplayResult Play(engine::Engine& engine, GameScreens& screens, const AutoplayOptions& options);

 private:
  static engine::Object* FindPath(const std::string& path);
  static bool Click(const std::string& path, std::string& error);
};

}  // namespace truco
