#pragma once
// The look of one seat: portrait in its team frame, rank badge, name plate,
// the turn marker (a ring that fills as the turn begins, with a glow), the
// face-down hand fanned beside the portrait, and the talk balloon with its
// text or signal picture. The local seat keeps its object over the hand
// area, where its played cards leave from, and shows its portrait in the
// corner. Only looks: it never changes the match.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"

namespace engine {
class Image;
class Object;
}  // namespace engine

namespace truco {

class PlayerBehaviour;

class SeatView : public engine::Component {
 public:
  // The local seat's turn in words, shown with its glow.
  static constexpr const char* kTurnWords = "txtSuaVez";
  // Balloons go to `overlay` so that cards on the table never cover them.
  static SeatView* Attach(PlayerBehaviour* seat, engine::Object* overlay);

  void LateUpdate() override;

  // The face-down cards of this deal that have reached the hand, and those
  // still flying to it.
  struct DealtCards {
    int landed = 0;
    int flying = 0;
  };
  DealtCards CountDealt() const;

  PlayerBehaviour* seat() const { return seat_; }
  engine::Image* glow() const { return glow_; }

 private:
  void Layout(engine::Object* overlay);
  void UpdateFrame();
  void UpdateTurn();
  void UpdateHand();
  void UpdateBalloon();

  PlayerBehaviour* seat_ = nullptr;
  engine::Image* glow_ = nullptr;
  engine::Image* balloonPicture_ = nullptr;
  engine::Vec2 fanDirection_{1, 0};
  bool turnShown_ = false;
  float turnSince_ = 0;
  int fanned_ = -1;
};

}  // namespace truco
