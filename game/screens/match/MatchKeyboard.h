#pragma once
// The match at a desk's keyboard. 1, 2 and 3 play the hand's cards as they
// lie, left to right, and T calls truco: each only proposes, as a tap does,
// and the controller takes it when the rules allow it now. Escape closes
// the open panel (the signals, the leave question) or asks before leaving.
// The window's close button asks the same question while the match is on;
// leaving then closes the game, and a second close does it at once. Keys
// typed into a field are the field's. Main thread only.

#include "platform/engine/core/Component.h"

namespace truco {

class ButtonsController;
class InterfaceController;
class TrucoController;

class MatchKeyboard : public engine::Component {
 public:
  TrucoController* trucoController = nullptr;
  ButtonsController* buttonsController = nullptr;
  InterfaceController* interfaceController = nullptr;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The back key and the window's close button; true when taken here.
  bool OnBack();
  bool OnClose();

 private:
  bool PlayHandCard(int index);
  bool MatchOn() const;
  int backListener_ = 0;
  int closeListener_ = 0;
};

}  // namespace truco
