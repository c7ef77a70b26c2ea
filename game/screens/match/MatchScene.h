#pragma once
// The match screen's objects, built in one place: the canvases, the match
// controller, the controls and the view that shows the match, wired
// together the way the screen wires them. Used as the "GameScene" builder
// and, headless, by tests and the simulator. The table itself (layout and
// seats) is built by the view once the screen runs.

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
class InterfaceController;
class MatchObserver;
class MatchView;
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
  // Under the interface: the table and its seats.
  engine::Object* background = nullptr;
  TrucoController* trucoController = nullptr;
  ButtonsController* buttonsController = nullptr;
  InterfaceController* interfaceController = nullptr;
  MatchView* view = nullptr;
  AutoPlayer* autoPlayer = nullptr;
  // What the match runs with; the screen's components share it.
  std::shared_ptr<MatchContext> context;
  // The elements interfaceController points at, owned with the scene.
  std::shared_ptr<InterfaceController> ownedInterface;

  static MatchScene Build(const MatchSceneOptions& options);
};

}  // namespace truco
