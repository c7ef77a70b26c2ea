#pragma once
// Plays seat 1 headless as a person would: it looks at what the screen shows
// and presses the same controls (card taps, covering, signals, the truco
// button, the answer, proposal and special-hand buttons), choosing as
// SeatChoices::AutoLocal does on the pure state, draw for draw. It never
// touches the match state directly, so a simulated match takes the exact
// path of a played one.

#include "platform/engine/core/Component.h"

namespace truco {

class TrucoController;
class InterfaceController;
class ButtonsController;

class AutoPlayer : public engine::Component {
 public:
  TrucoController* trucoController = nullptr;
  InterfaceController* interfaceController = nullptr;
  ButtonsController* buttonsController = nullptr;

  void Update() override;

 private:
  void PlayTurn();
  void AnswerTruco();
  void AnswerProposal();
  void DecideSpecialHand();

  long turnKey_ = -1;       // the turn the truco consideration below belongs to
  bool trucoConsidered_ = false;
  int signalledHand_ = 0;
};

}  // namespace truco
