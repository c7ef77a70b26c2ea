#pragma once
// One face-up card of the local player: tapping it proposes playing the
// card (face down when covering is armed); the controller takes it when the
// rules allow it now.

#include "game/match/rules/Card.h"
#include "platform/engine/core/Component.h"

namespace engine {
class Image;
}

namespace truco {

class ButtonsController;

class CardSettings : public engine::Component {
 public:
  engine::Image* imgCard = nullptr;
  Card card;
  ButtonsController* controls = nullptr;

  void OnButtonClick();
};

}  // namespace truco
