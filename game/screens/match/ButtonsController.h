#pragma once
// The local player's controls on the match screen. Each press proposes an
// action of seat 1 to the controller (TrucoController::Submit), which takes
// it when the rules allow it now; a refused press is logged and changes
// nothing. Besides, the controls that do not touch the match: the signals
// panel, covering armed for the next card, leaving and the rematch.
// Main thread only.

#include <functional>

#include "platform/engine/core/Component.h"

namespace truco {

class TrucoController;
class InterfaceController;
struct TrucoAction;

class ButtonsController : public engine::Component {
 public:
  enum AnswerTruco { None = -1, Run = 0, Accept = 1, Rise = 2 };

  InterfaceController* interfaceController = nullptr;
  TrucoController* trucoController = nullptr;
  // The next card the person taps goes face down.
  bool playerCobrindo = false;
  // Set by the screens that own these panels: asked when the player leaves
  // from the end panel (true keeps the player here, the rating prompt is
  // shown instead), and the match's contact form.
  std::function<bool()> holdLeavingFromEndPanel;
  std::function<void()> openReport;
  // Set by an online match: leaving goes there instead of the menu.
  std::function<void()> onLeave;
  // The leave question was asked by the window's close button: leaving
  // closes the game instead of going back to the menu.
  bool quitOnLeave = false;

  // Connects the screen's buttons to the handlers below.
  void Start() override;

  void OnButtonTrucar();
  void OnButtonAceitarTruco();
  void OnButtonCorrerTruco();
  void OnButtonAumentarTruco();
  void OnButtonAceitarTrucoPco();
  void OnButtonNegarTrucoPco();
  void OnButtonAceitaOnze();
  void OnButtonRecusaOnze();
  void OnButtonCorrer();
  void OnButtonCobrir();
  void OnButtonOpenSinais();
  void OnButtonCallSinal(int idSinal);
  void OnButtonSair(int action);
  void OnButtonRevanche();
  void OnButtonOpenConfigs();
  void OnButtonOpenReport();
  // Plays the local card with this idCard (face down when covering is armed).
  bool PlayCard(int idCard);
  void CloseAllBalloons(float time);
  static void QuitGame();

 private:
  bool Propose(const TrucoAction& action);
  bool connected_ = false;
};

}  // namespace truco
