#pragma once
// Plays seat 1 headless as a person would: whenever the controller waits
// for seat 1, it presses the same controls (card taps, covering, signals,
// the truco button, the answer, proposal and special-hand buttons). What it
// presses is chosen by SeatChoices::AutoLocal from seat 1's view of the
// state, the same choice the simulator makes on the pure state, draw for draw.

#include "game/match/rules/SeatChoices.h"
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
  // Chooses and presses what the choice names.
  void Act();

  SeatChoices::LocalMemory memory_;
};

}  // namespace truco
