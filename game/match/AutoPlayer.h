#pragma once
// Plays seat 1 headless as a person would: it looks at what the screen shows
// and presses the same controls (card taps, covering, signals, the truco
// button, the answer, proposal and special-hand buttons). What it presses is
// chosen by SeatChoices::AutoLocal from seat 1's view of the table, the
// same choice the simulator makes on the pure state, draw for draw.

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
  // Seat 1's view in `phase`, from the controller and its seats.
  TrucoSeatView LocalView(TrucoPhase phase) const;
  // Chooses in `phase` and presses what the choice names.
  void Act(TrucoPhase phase);

  SeatChoices::LocalMemory memory_;
};

}  // namespace truco
