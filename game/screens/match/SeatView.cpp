#include "game/screens/match/SeatView.h"

#include <cmath>

#include "game/economy/Itens.h"
#include "game/screens/match/BalloonController.h"
#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "game/screens/match/MatchArt.h"
#include "game/screens/match/MatchStyle.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Time.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;
using engine::Vec2;

namespace {

constexpr Vec2 kPortraitSize{150, 150};
constexpr Vec2 kFanCard{66, 92};
// The local portrait sits in the bottom-left corner while the seat object
// stays over the hand area.
constexpr Vec2 kLocalSeatLift{0, 40};
constexpr Vec2 kLocalPortrait{-830, -35};

// Marks a face-down card that has reached the hand and been fanned.
class FannedCard : public engine::Component {};

// A dealt card has landed when the deal puts it square on the hand; once
// fanned it keeps the mark instead.
bool Landed(const Object& card) {
  const auto& rt = card.rectTransform();
  return card.GetComponent<FannedCard>() || (rt.anchoredPosition == Vec2{0, 0} && rt.localEulerAngles.z == 0);
}

}  // namespace

SeatView* SeatView::Of(const PlayerBehaviour* seat) { return seat ? seat->gameObject()->GetComponent<SeatView>() : nullptr; }

SeatView* SeatView::Attach(PlayerBehaviour* seat, Object* overlay) {
  SeatView* view = Of(seat);
  if (!view) view = seat->gameObject()->AddComponent<SeatView>();
  view->seat_ = seat;
  if (!view->dressed_) view->Layout(overlay);
  view->dressed_ = true;
  return view;
}

// --- what the seat shows before it is dressed ----------------------------------------------

void SeatView::UpdatePlayerUIPredefined(int idAvatar, const std::string& nicknameToUse, int idAvatarBot,
                                        bool moldura) {
  avatarId_ = idAvatar;
  shownName_ = nicknameToUse.empty() ? Itens::GetPcoDefinition(idAvatar + 1).name : nicknameToUse;
  if (seat_) seat_->internalName = shownName_;
  if (txtPlayerName) txtPlayerName->text = shownName_;
  (void)idAvatarBot;  // the picture list of human-looking bots comes with the art
  UpdateMoldura(moldura);
}

void SeatView::UpdatePlayerUI(int idAvatar, const std::string& nickname, int level, const std::string& urlAvatar,
                              bool moldura) {
  avatarId_ = idAvatar;
  if (seat_) seat_->internalName = Itens::GetPcoDefinition(idAvatar + 1).name;
  shownName_ = nickname;
  if (txtPlayerName) txtPlayerName->text = nickname;
  UpdateMoldura(moldura);
  (void)level;
  (void)urlAvatar;  // downloaded by the avatar loader when the screen has one
}

void SeatView::UpdateMoldura(bool moldura) {
  if (!imgMoldura) return;
  const bool ally = seat_ && seat_->IsAlly();
  imgMoldura->color = moldura ? engine::Color::Yellow()
                      : ally  ? engine::Color::Rgb8(40, 110, 230)
                              : engine::Color::Rgb8(220, 40, 40);
}

void SeatView::Layout(Object* overlay) {
  PlayerBehaviour& s = *seat_;
  Object* o = s.gameObject();
  const bool local = s.IsLocal();
  if (local) o->rectTransform().anchoredPosition = kLocalSeatLift;
  const Vec2 at = o->rectTransform().position().xy();
  const Vec2 portrait = local ? kLocalPortrait : Vec2{0, 10};
  const float side = at.x > 961 ? -1.f : 1.f;
  const bool top = at.y > 880;
  // Seats at the table's ends hold their cards above the portrait, clear of the deck.
  const bool end = !local && std::abs(at.y - 540) < 100;

  // The face-down hand lies beside the portrait, on the side of the table.
  if (rectCardsHand) {
    rectCardsHand->SetSiblingIndex(0);
    const Vec2 fan = local ? Vec2{0, 0} : end ? Vec2{0, 150} : Vec2{side * 150, top ? -10.f : 0.f};
    MatchStyle::Place(rectCardsHand, fan, kFanCard);
    fanDirection_ = {side, 0};
  }
  if (rectCheatCards) MatchStyle::Place(rectCheatCards, portrait, kPortraitSize);

  if (playerTurn) {
    MatchStyle::Place(playerTurn, portrait, {206, 206});
    auto* ring = playerTurn->GetComponent<engine::Image>();
    ring->sprite = MatchArt::Ring();
    ring->type = engine::ImageType::Filled;
    ring->fillMethod = engine::FillMethod::Radial360;
    ring->fillOrigin = 0;
    ring->color = MatchColors::Gold();
    ring->raycastTarget = false;
    glow_ = MatchStyle::Picture(playerTurn, "glow", {0, 0}, {300, 300});
    glow_->sprite = MatchArt::Glow();
    glow_->color = MatchColors::Gold().WithAlpha(0.45f);
    glow_->gameObject()->SetSiblingIndex(0);
    if (local) {
      // The turn said in words as well, over the portrait's ring.
      engine::Text* words =
          MatchStyle::Label(playerTurn, kTurnWords, "Sua vez", 40, {0, 138}, {250, 56}, MatchColors::Gold(), true);
      words->outlineColor = engine::Color{0, 0, 0, 0.7f};
    }
  }
  if (imgPlayer) {
    MatchStyle::Place(imgPlayer->gameObject(), portrait, kPortraitSize);
    imgPlayer->sprite = MatchArt::Portrait(avatarId_ + 1);
    imgPlayer->raycastTarget = false;
  }
  if (imgMoldura) {
    MatchStyle::Place(imgMoldura->gameObject(), portrait, {190, 190});
    imgMoldura->raycastTarget = false;
    UpdateFrame();
  }
  if (imgPatente) {
    MatchStyle::Place(imgPatente->gameObject(), portrait + Vec2{70, -58}, {64, 64});
    imgPatente->raycastTarget = false;
    // Only a person's level is known; computer seats carry no badge.
    const bool known = local;
    imgPatente->gameObject()->SetActive(known);
    if (known) imgPatente->sprite = MatchArt::Badge(seat_->trucoController->settings().localProfile.level);
    imgPatente->gameObject()->SetAsLastSibling();
  }
  if (txtPlayerName) {
    Object* plate = Object::Create("namePlate", o);
    MatchStyle::Place(plate, portrait + Vec2{0, -96}, {220, 42});
    auto* pill = plate->AddComponent<engine::Image>();
    pill->sprite = MatchArt::Pill();
    pill->type = engine::ImageType::Sliced;
    pill->color = s.IsAlly() ? engine::Color::Rgb8(150, 190, 255) : engine::Color::Rgb8(255, 160, 150);
    pill->raycastTarget = false;
    Object* name = txtPlayerName->gameObject();
    name->SetParent(plate);
    name->rectTransform().Stretch();
    // Clear of the pill's round ends: a long name shrinks instead.
    name->rectTransform().sizeDelta = {-36, -4};
    MatchStyle::StyleText(txtPlayerName, 24, MatchColors::Cream());
    // Shrunk a little, then cut with an ellipsis: a name stays on its plate.
    txtPlayerName->wrap = false;
    txtPlayerName->ellipsis = true;
    txtPlayerName->minFontSize = 18;
    // A name, never a text of the tables: a nickname that reads like one stays as typed.
    txtPlayerName->translate = false;
  }

  if (BalloonController* b = ballonController) {
    Object* balloon = b->gameObject();
    // Beside the portrait or above it, never over a face (its own included).
    Vec2 where = at + portrait + (top ? Vec2{-190, -40} : end ? Vec2{side * 175, 172} : Vec2{side * 150, 172});
    // The local one between the portrait and the hand, below the seat at the left.
    if (local) where = at + portrait + Vec2{430, 40};
    balloon->SetParent(overlay);
    MatchStyle::PlaceAbsolute(balloon, where, {220, 187});
    balloonPicture_ = b->imgSinal;
    if (balloonPicture_) {
      balloonPicture_->gameObject()->rectTransform().Stretch();
      balloonPicture_->sprite = MatchArt::Signal(0);
    }
    if (b->txtConversa) {
      MatchStyle::Place(b->txtConversa->gameObject(), {0, 14}, {184, 104});
      MatchStyle::StyleText(b->txtConversa, 26, MatchColors::Ink(), true, false);
      b->txtConversa->gameObject()->SetAsLastSibling();
    }
    // Tapping a balloon puts it away.
    auto* tap = balloon->GetOrAddComponent<engine::Button>();
    tap->targetGraphic = nullptr;
    tap->AddListener([b] { b->Hide(); });
  }
}

void SeatView::UpdateFrame() {
  engine::Image* frame = imgMoldura;
  if (!frame || frame->color == engine::Color::White()) return;
  // The seat tells its frame by tint: gold for a person's own, else the team's.
  const FrameKind kind = frame->color == engine::Color::Yellow() ? FrameKind::Special
                         : seat_->IsAlly()                       ? FrameKind::Ally
                                                                 : FrameKind::Enemy;
  frame->sprite = MatchArt::Frame(kind);
  frame->color = engine::Color::White();
}

void SeatView::LateUpdate() {
  if (!seat_ || !dressed_) return;
  UpdateFrame();
  UpdateTurn();
  UpdateHand();
  UpdateBalloon();
}

void SeatView::UpdateTurn() {
  Object* marker = playerTurn;
  if (!marker) return;
  const bool shown = marker->activeSelf();
  const float now = engine::Time::time();
  if (shown && !turnShown_) turnSince_ = now;
  turnShown_ = shown;
  if (!shown) return;
  const float t = now - turnSince_;
  // Online turns are timed and the clock owns the fill; offline it sweeps in.
  if (!TrucoController::IsOnline() && !timed)
    marker->GetComponent<engine::Image>()->fillAmount = std::min(1.f, t / 0.35f);
  if (glow_) glow_->color.a = 0.3f + 0.2f * float(std::sin(t * 4.0));
}

void SeatView::UpdateHand() {
  Object* hand = rectCardsHand;
  if (!hand) return;
  std::vector<Object*> settled;
  bool changed = false;
  for (Object* card : hand->children()) {
    if (card->IsDestroyed()) continue;
    if (auto* image = card->GetComponent<engine::Image>(); image && !image->sprite) {
      image->sprite = MatchArt::SmallCardBack();
      image->raycastTarget = false;
      card->rectTransform().sizeDelta = seat_->IsLocal() ? Vec2{120, 168} : kFanCard;
    }
    if (!card->GetComponent<FannedCard>()) {
      if (!Landed(*card)) continue;
      card->AddComponent<FannedCard>();
      changed = true;
    }
    settled.push_back(card);
  }
  if (!changed && int(settled.size()) == fanned_) return;
  fanned_ = int(settled.size());
  const float mid = (fanned_ - 1) / 2.f;
  for (int i = 0; i < fanned_; ++i) {
    Object* card = settled[i];
    if (seat_->IsLocal()) {
      // The face-up cards of the hand area stand for these.
      card->SetActive(false);
      continue;
    }
    auto& rt = card->rectTransform();
    rt.anchoredPosition = {fanDirection_.x * (i - mid) * 22, -std::abs(i - mid) * 5 - 1};
    rt.localEulerAngles.z = -(i - mid) * 9 * fanDirection_.x;
  }
}

SeatView::DealtCards SeatView::CountDealt() const {
  DealtCards count;
  if (!rectCardsHand) return count;
  for (const Object* card : rectCardsHand->children())
    if (!card->IsDestroyed()) ++(Landed(*card) ? count.landed : count.flying);
  return count;
}

void SeatView::UpdateBalloon() {
  BalloonController* b = ballonController;
  if (!b || !balloonPicture_ || !b->IsShown()) return;
  balloonPicture_->sprite = MatchArt::Signal(b->sinalShown);
  if (b->txtConversa) b->txtConversa->gameObject()->SetActive(b->sinalShown == 0);
}

}  // namespace truco
