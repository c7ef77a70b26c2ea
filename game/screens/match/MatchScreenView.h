#pragma once
// Draws the match screen that MatchScene builds: puts the generated art on
// every element of the match interface and lays them out at the 1920x1080
// reference (score board, trick and game markers, the controls, every
// panel), dresses the table once it is set (the layout's picture, the seats,
// the deck pile and the turned card), keeps the cards' faces, backs, sizes
// and tilts, styles the notifications, adds the exit button and the debug
// overlay, and connects the buttons the controls leave to the screen.
// It reads the match and shows it; the only actions it takes are the
// presses of its buttons, through the controls. Main thread only.

#include <functional>
#include <vector>

#include "game/screens/match/MatchScene.h"
#include "game/screens/MatchScreenLooks.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/SceneManager.h"

namespace engine {
class Button;
class Image;
class Object;
class Text;
}  // namespace engine

namespace truco {

class MatchView;
class SeatView;
class TrucoDebug;

class MatchScreenView : public engine::Component {
 public:
  // Dresses `scene`, right after MatchScene::Build; returns the view.
  static MatchScreenView* Attach(MatchScene& scene);
  // The game's match screens drawn by this view, its pictures drawn while
  // the loading screen shows.
  static MatchScreenLooks Looks();
  // The pictures the screen needs, drawn a step at a time (a loading screen
  // runs them one per frame); whatever is not drawn yet is drawn on first use.
  static std::vector<engine::PreparationStep> PreparationSteps();

  MatchScene scene;
  // What the match shows, which this view dresses.
  MatchView* match = nullptr;
  TrucoDebug* trucoDebug = nullptr;
  engine::Button* btnMenu = nullptr;
  engine::Text* txtHandValue = nullptr;
  engine::Text* txtTrucoTitle = nullptr;
  engine::Text* txtTrucoLine = nullptr;
  engine::Text* txtWaitingTruco = nullptr;
  engine::Text* txtWaitingOnze = nullptr;
  engine::Object* seatOverlay = nullptr;
  std::vector<SeatView*> seatViews;

  void Start() override;
  void LateUpdate() override;

  bool tableDressed() const { return tableDressed_; }

 private:
  void BuildHud();
  void BuildPanels();
  void BuildTrucoPanels();
  void BuildSpecialHandPanel();
  void BuildEndPanels();
  void BuildSignalPanel();
  void DressTable();
  void UpdateCards();
  void UpdateHud();
  void UpdatePanels();
  void UpdateNotification();

  bool tableDressed_ = false;
};

}  // namespace truco
