#pragma once
// One face-up card of the local player: tapping it plays the card, when the
// rules allow it (the local turn, not yet played in this trick, hand in play).

#include "game/match/rules/Card.h"
#include "platform/engine/core/Component.h"

namespace engine {
class Image;
}

namespace truco {

class TrucoController;
class InterfaceController;

class CardSettings : public engine::Component {
 public:
  engine::Image* imgCard = nullptr;
  Card card;
  TrucoController* trucoController = nullptr;
  InterfaceController* interfaceController = nullptr;

  void OnButtonClick();
  bool CanDrop() const;
};

}  // namespace truco
