/*
 * Runs one match for a test and keeps what it reported. The constructor writes the settings into
 * the DesafiosController statics, then builds a scene that takes them from there and reports to
 * recorder. A test moves time on with Step, RunUntil or RunToEnd, which advance the engine frame
 * by frame, and then reads the recorder or the controller. As the statics are shared, a harness
 * leaves its settings behind for the next scene built without its own.
 */
#pragma once
// A headless match screen on the virtual clock for the match tests: builds
// the screen, steps frames, and records what the match reports.

#include <memory>
#include <string>
#include <vector>

#include "game/match/DesafiosController.h"
#include "game/match/MatchObserver.h"
#include "game/match/MatchScene.h"
#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "platform/engine/core/Clock.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"

namespace truco::testing {

struct Recorder : MatchObserver {
  // Tests search these lines by their wording, such as the prefixes "deal " and "call seat=2", so
  // a changed text changes what they find.
  std::vector<std::string> events;
  // Filled together with handValues in OnHandEnd: the same index is the same hand.
  std::vector<int> handWinners;
  std::vector<int> handValues;
  void OnDeal(const Deal& d) override { events.push_back("deal vira=" + d.vira); }
  void OnPlay(int, int trick, int seat, const std::string& card, bool covered) override {
    events.push_back("play trick=" + std::to_string(trick) + " seat=" + std::to_string(seat) + " card=" + card +
                     (covered ? " covered" : ""));
  }
  void OnTrucoCall(int seat, int id, const std::string& call) override {
    events.push_back("call seat=" + std::to_string(seat) + " id=" + std::to_string(id) + " " + call);
  }
  void OnTrucoAnswer(int seat, int answer, int id, int value) override {
    events.push_back("answer seat=" + std::to_string(seat) + " a=" + std::to_string(answer) +
                     " id=" + std::to_string(id) + " value=" + std::to_string(value));
  }
  void OnTrickEnd(int, int trick, int team, int) override {
    events.push_back("trick " + std::to_string(trick) + " team=" + std::to_string(team));
  }
  void OnHandEnd(int, int winner, int value, int p1, int p2) override {
    handWinners.push_back(winner);
    handValues.push_back(value);
    events.push_back("hand winner=" + std::to_string(winner) + " value=" + std::to_string(value) + " " +
                     std::to_string(p1) + "x" + std::to_string(p2));
  }
  void OnGameEnd(int, int winner, int, int) override { events.push_back("game winner=" + std::to_string(winner)); }
  void OnMatchEnd(int winner, int, int) override { events.push_back("match winner=" + std::to_string(winner)); }
};

struct Settings {
  int qntPlayers = 1, melhorDe = 1, modalidade = 1;
};

class MatchHarness {
 public:
  explicit MatchHarness(Settings s, std::uint64_t seed = 1, bool autoPlayer = true, bool fast = true,
                        std::vector<std::vector<int>> deals = {})
      : engine_(MakeOptions(seed)) {
    DesafiosController::qntPlayers = s.qntPlayers;
    DesafiosController::melhorDe = s.melhorDe;
    DesafiosController::modalidade = s.modalidade;
    DesafiosController::campanha = 0;
    MatchSceneOptions o;
    o.fastMode = fast;
    o.observer = &recorder;
    o.autoPlayer = autoPlayer;
    o.forcedOrderings = std::move(deals);
    scene = MatchScene::Build(o);
  }
  engine::Engine& engine() { return engine_; }
  TrucoController& tc() { return *scene.trucoController; }
  void Step(double seconds, double dt = 0.05) { engine_.StepFor(seconds, dt); }
  bool RunUntil(const std::function<bool()>& done, double maxSeconds = 20000, double dt = 0.1) {
    // The time limit becomes a count of frames: 20000 seconds at 0.1 each are about 200000 steps.
    return engine_.StepUntil(done, long(maxSeconds / dt), dt);
  }
  bool RunToEnd(double maxSeconds = 200000, double dt = 0.1) {
    return RunUntil([this] { return tc().matchOver(); }, maxSeconds, dt);
  }

  Recorder recorder;
  MatchScene scene;

 private:
  static engine::EngineOptions MakeOptions(std::uint64_t seed) {
    engine::EngineOptions o;
    o.seed = seed;
    return o;
  }
  // Initialised before the constructor body builds the scene. Being declared last, it is also
  // destroyed first, while the scene and the recorder that the scene reports to still exist.
  engine::Engine engine_;
};

}  // namespace truco::testing
