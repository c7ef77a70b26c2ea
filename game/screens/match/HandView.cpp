/*
 * Lays out the local hand and turns its cards into buttons as they arrive. Attach places and
 * scales the row once and adds the view. From then on LateUpdate compares each card with the
 * seat's count of landed cards, reveals those due, and tints all revealed ones by whether a card
 * may be played now.
 */
#include "game/screens/match/HandView.h"

#include <algorithm>

#include "game/screens/match/CardSettings.h"
#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "game/match/rules/CardStrength.h"
#include "game/screens/match/MatchStyle.h"
#include "game/screens/match/SeatView.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/HorizontalLayoutGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

namespace {
constexpr float kCardWidth = 300, kCardHeight = 500, kSpacing = 24;
// Three cards and the two gaps between them: 3 * 300 + 2 * 24 = 948.
constexpr float kRowWidth = 3 * kCardWidth + 2 * kSpacing;
}  // namespace

// A range test, so it depends on the manilha values lying together from kManilhaOuros up to kZap.
bool HandView::IsManilha(const Card& card) { return card.value >= kManilhaOuros && card.value <= kZap; }

void HandView::AddManilhaMark(engine::Object* card) {
  // A gold star in the corner the index does not use, clear of the face.
  engine::Text* star = MatchStyle::Label(card, kManilhaMark, "\u2605", 60, {96, 190}, {72, 72}, MatchColors::Gold(), true);
  // The star is a symbol, not a text to translate.
  star->translate = false;
  star->outlineColor = engine::Color{0.25f, 0.12f, 0, 0.9f};
}

// The tighter side decides: 560 / 948 is about 0.59 and 290 / 500 is 0.58, so the row is scaled by
// 0.58 and comes out about 550 x 290.
float HandView::FitScale() { return std::min(kArea.x / kRowWidth, kArea.y / kCardHeight); }

HandView* HandView::Attach(engine::Object* canvasPlayerHand, TrucoController* controller) {
  MatchStyle::PlaceAbsolute(canvasPlayerHand, kCentre, {kRowWidth, kCardHeight});
  const float s = FitScale();
  // The scale goes on the row, so the layout group keeps working in the unscaled card sizes.
  canvasPlayerHand->rectTransform().localScale = {s, s, 1};
  auto* row = canvasPlayerHand->GetOrAddComponent<engine::HorizontalLayoutGroup>();
  row->spacing = kSpacing;
  row->childAlignment = engine::TextAnchor::MiddleCenter;
  row->childControlWidth = true;
  row->childControlHeight = true;
  auto* view = canvasPlayerHand->AddComponent<HandView>();
  view->controller_ = controller;
  return view;
}

bool HandView::CardsPlayable() const {
  const TrucoController& tc = *controller_;
  return tc.Awaits(tc.LocalSeat()) && tc.state().phase == TrucoPhase::Play;
}

void HandView::LateUpdate() {
  if (!controller_) return;
  const bool playable = CardsPlayable();
  const engine::Color lit = engine::Color::White();
  const engine::Color dim{0.8f, 0.8f, 0.8f, 1};
  const PlayerBehaviour* me = controller_->Seat(controller_->LocalSeat());
  const SeatView* seat = me ? me->gameObject()->GetComponent<SeatView>() : nullptr;
  const SeatView::DealtCards dealt = seat ? seat->CountDealt() : SeatView::DealtCards{};
  for (engine::Object* card : gameObject()->children()) {
    auto* settings = card->GetComponent<CardSettings>();
    if (!settings || card->IsDestroyed()) continue;
    auto* button = card->GetComponent<engine::Button>();
    // A missing button marks a card not yet revealed. Adding it ends this branch for that card, so
    // the listener, the pop-in and the star are set up once. With 2 cards landed and 1 flying,
    // idCard 0 and 1 are revealed and idCard 2 waits.
    if (!button) {
      // The row keeps its place for a hidden card, so the others do not shift.
      // A card played before the deal lands takes a flying twin with it, hence
      // all show once none flies.
      const bool arrived = dealt.flying == 0 || settings->card.idCard < dealt.landed;
      auto* image = card->GetComponent<engine::Image>();
      if (image) image->SetEnabled(arrived);
      if (!arrived) continue;
      if (image) image->preserveAspect = true;
      button = card->AddComponent<engine::Button>();
      // The captured settings sit on the same card object as the button.
      button->AddListener([settings] { settings->OnButtonClick(); });
      button->highlightedColor = engine::Color{1, 1, 0.9f, 1};
      engine::Tweens::Scale(card, {0.3f, 0.3f, 1}, {1, 1, 1}, 0.25f);
      if (IsManilha(settings->card)) AddManilhaMark(card);
    }
    // Dimming is only a tint: a dimmed card can still be tapped, and the controller then refuses
    // the play.
    button->normalColor = playable ? lit : dim;
  }
}

}  // namespace truco
