#pragma once
// A small overlay on the match screen for trying things out: the
// controller's main counters and buttons that force the match result, put a
// team one hand from the special hand, or add single points. Forced results
// act through the normal flow: the next judged trick finds the hand decided,
// the next deal finds the match decided. Shown only where testing happens:
// in a debug build, or when the client runs with --debug; never in a release
// build, whatever it is asked. Main thread only.

#include <string>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Task.h"

namespace engine {
class Button;
class Object;
class Text;
}  // namespace engine

namespace truco {

class TrucoController;

class TrucoDebug : public engine::Component {
 public:
  engine::Text* debugText = nullptr;
  engine::Button* autoWin = nullptr;
  engine::Button* autoLose = nullptr;
  engine::Button* autoOnzeSelf = nullptr;
  engine::Button* autoOnzeOpponent = nullptr;
  engine::Button* win = nullptr;
  engine::Button* lose = nullptr;
  TrucoController* trucoController = nullptr;  // found on first use when unset

  static bool releaseBuild();
  static bool debugBuild();
  // Whether a match shows the overlay: asked for (--debug) or else a debug
  // build; never with the release flag.
  static bool Allowed(bool requested, bool debugBuild, bool releaseBuild);
  static bool Allowed(bool requested) { return Allowed(requested, debugBuild(), releaseBuild()); }

  // Builds the overlay's elements (text and six named buttons) under `parent`.
  static TrucoDebug* Build(engine::Object* parent);

  void Start() override;
  void Update() override;

  void OnButtonAutoWin();
  void OnButtonAutoLose();
  void OnButtonAutoOnzeSelf();
  void OnButtonAutoOnzeOponnent();
  void OnButtonWinRodada();
  void OnButtonLoseRodada();

  std::string CountersText() const;

 private:
  engine::Task WaitForTable();
  TrucoController* Controller();
  void Refresh();
  void SetShown(bool shown);
};

}  // namespace truco
