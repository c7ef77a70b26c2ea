#pragma once
// The match screen's objects, built in one place: the canvases, the match
// interface, the controls, the table setup and the match controller, wired
// together the way the screen wires them. Used as the "GameScene" builder
// and, headless, by tests and the simulator. The table itself (layout and
// seats) is built by DesafiosController once the screen runs.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/match/MatchSettings.h"

namespace engine {
class Object;
}

namespace truco {

class TrucoController;
class ButtonsController;
class DesafiosController;
class InterfaceController;
class MatchObserver;
class AutoPlayer;
class MatchContext;

struct MatchSceneOptions {
  // The match's settings; unset, the menu's (DesafiosController's façade).
  std::optional<MatchSettings> settings;
  bool fastMode = false;
  MatchObserver* observer = nullptr;
  std::vector<std::vector<int>> forcedOrderings;
  // Seat 1 played by an automatic player through the controls.
  bool autoPlayer = false;
  // The debug overlay asked for (the client's --debug); a debug build shows
  // it anyway, a release build never.
  bool debugTools = false;
  // Seed of the rules' draws; unset, the controller takes one from the engine.
  std::optional<std::uint64_t> rulesSeed;
};

class MatchScene {
 public:
  engine::Object* mainCanvas = nullptr;
  TrucoController* trucoController = nullptr;
  ButtonsController* buttonsController = nullptr;
  DesafiosController* desafiosController = nullptr;
  InterfaceController* interfaceController = nullptr;
  AutoPlayer* autoPlayer = nullptr;
  // What the match runs with; the screen's components share it.
  std::shared_ptr<MatchContext> context;

  static MatchScene Build(const MatchSceneOptions& options);
};

}  // namespace truco
