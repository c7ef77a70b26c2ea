#pragma once
// The local player's face-up cards: a row in the hand area at the bottom of
// the table. Each card keeps the size the match gives it (300 x 500 in the
// row) and the whole row is scaled to fit the area; a card becomes a button
// that plays it when tapped, looks lit while it may be played and dimmed
// otherwise. The match makes the row as soon as it has dealt, while the
// face-down cards are still flying; each face-up card stays hidden, and so
// cannot be tapped, until its face-down twin lands on the local seat, then
// pops in; a manilha carries a small gold star. Only looks and the tap.

#include "game/match/rules/Card.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"

namespace truco {

class TrucoController;

class HandView : public engine::Component {
 public:
  // The hand area on the canvas.
  static constexpr engine::Vec2 kCentre{960, 160};
  static constexpr engine::Vec2 kArea{560, 290};

  // The small mark a manilha of the hand carries (a child of its card).
  static constexpr const char* kManilhaMark = "manilhaMark";

  static HandView* Attach(engine::Object* canvasPlayerHand, TrucoController* controller);
  static bool IsManilha(const Card& card);

  void LateUpdate() override;
  // The scale that fits three cards of the row into the area.
  static float FitScale();
  bool CardsPlayable() const;

 private:
  static void AddManilhaMark(engine::Object* card);
  TrucoController* controller_ = nullptr;
};

}  // namespace truco
