#pragma once
// The local player's controls on the match screen. Every handler checks what
// the rules allow and acts on seat 1 exactly as a press would; the same class
// runs the wait for truco answers and resolves them. Presses that the rules
// refuse are logged and change nothing. Main thread only.

#include <utility>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Task.h"

namespace truco {

class TrucoController;
class InterfaceController;

class ButtonsController : public engine::Component {
 public:
  enum AnswerTruco { None = -1, Run = 0, Accept = 1, Rise = 2 };

  InterfaceController* interfaceController = nullptr;
  TrucoController* trucoController = nullptr;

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
  void CloseAllBalloons(float time);
  static void QuitGame();

  // The truco answer wait.
  void ShowTrucoPanel();
  bool HasPlayersAnsweredTruco() const;
  void ResetAnswerTruco();
  void BotsAnswerTruco();
  // (seat index, answer) of the answering team.
  std::pair<int, int> GetTrucoFinalAnswer() const;
  void CheckTrucoAnswers();
  void TrucoRun(int playerIndexAnswerTruco);
  void TrucoAccept(int playerIndexAnswerTruco);
  void TrucoRise(int playerIndexAnswerTruco);
  bool waitingTruco() const;

 private:
  engine::Task WaitingTruco();
  bool connected_ = false;
};

}  // namespace truco
