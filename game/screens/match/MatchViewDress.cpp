#include "game/screens/match/MatchView.h"

// The match view dressed for the screen: art and layout on every element,
// the table dressed once it is set, the cards kept in their sizes and tilts.

#include <cmath>
#include <string>

#include "game/art/ArtLibrary.h"
#include "game/audio/SoundController.h"
#include "game/screens/match/BalloonController.h"
#include "game/screens/match/ButtonsController.h"
#include "game/match/rules/Card.h"
#include "game/screens/match/InterfaceController.h"
#include "game/match/rules/MatchRules.h"
#include "game/match/PlayerBehaviour.h"
#include "game/screens/match/ScenarioController.h"
#include "game/match/TrucoController.h"
#include "game/screens/match/TrucoDebug.h"
#include "game/screens/match/MatchArt.h"
#include "game/screens/match/MatchStyle.h"
#include "game/screens/match/SeatView.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/tween/Tween.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;
using engine::Vec2;

namespace {

constexpr Vec2 kTableCard{124, 174};
constexpr Vec2 kDeckCard{104, 146};
// From the pile's centre to the turned card's: a gap between them.
constexpr float kViraOffset = kDeckCard.x / 2 + kTableCard.x / 2 + 18;

// Marks a card on the table that has landed and taken its resting tilt.
class RestingCard : public engine::Component {};

engine::Color MarkerColor(const std::string& sprite) {
  if (sprite == InterfaceController::kBtnBlue) return MatchColors::TeamBlue();
  if (sprite == InterfaceController::kBtnRed) return MatchColors::TeamRed();
  if (sprite == InterfaceController::kBtnYellow) return MatchColors::Tie();
  return MatchColors::Empty();
}

// A small resting tilt of a card, the same for a card wherever it lands.
float RestingTilt(const std::string& name) {
  unsigned h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return float(int(h % 17) - 8);
}

}  // namespace

MatchView* MatchView::Dress(MatchScene& s) {
  MatchView* view = Attach(s);
  if (view->dressed_) return view;
  view->dressed_ = true;
  InterfaceController& ui = *s.interfaceController;

  // The real faces replace the stand-ins the match view starts with.
  view->SetCardFaces(MatchArt::AllCardFaces());

  // Table tints are light, so a tinted card stays readable.
  ui.clrWhite = engine::Color::White();
  ui.clrYellow = engine::Color::Rgb8(255, 236, 140);
  ui.clrBlue = engine::Color::Rgb8(160, 200, 255);
  ui.clrRed = engine::Color::Rgb8(255, 165, 160);

  view->seatOverlay = Object::Create("SeatOverlay", s.background);
  view->seatOverlay->rectTransform().Stretch();
  view->BuildHud();
  view->BuildPanels();
  return view;
}

MatchScreenLooks MatchView::Looks() {
  return {[](MatchScene& s) { Dress(s); }, PreparationSteps()};
}

std::vector<engine::PreparationStep> MatchView::PreparationSteps() {
  auto steps = MatchArt::PreparationSteps();
  // A table takes a tenth of a second to draw: all of them on helper threads.
  steps.push_back([] { return ArtLibrary::Shared().MakeAhead(ArtLibrary::Set::Tables); });
  return steps;
}

void MatchView::LateUpdate() {
  if (!dressed_ || !scene.trucoController) return;
  if (!tableDressed_ && tableReady) DressTable();
  if (tableDressed_) {
    // Seats may arrive after the table (online tables seat players as they come).
    auto& players = scene.trucoController->players;
    for (size_t i = seatViews.size(); i < players.size(); ++i)
      seatViews.push_back(SeatView::Attach(players[i], seatOverlay));
  }
  UpdateCards();
  UpdateHud();
  // The notice first: the waiting lines give way to it on the frame it shows.
  UpdateNotification();
  UpdatePanels();
}

void MatchView::DressTable() {
  ScenarioController* sc = scenarioController;
  if (!sc) return;
  tableDressed_ = true;
  if (auto* felt = sc->gameObject()->GetComponent<engine::Image>()) {
    felt->sprite = MatchArt::Table(levelBackgroundIndex);
    felt->color = engine::Color::White();
    felt->raycastTarget = false;
  }
  // The turned card lies upright beside the pile, whole, so it reads at a glance.
  if (sc->canvasManilhaOnTable && sc->canvasCardsOnTableTransform)
    sc->canvasManilhaOnTable->rectTransform().anchoredPosition =
        sc->canvasCardsOnTableTransform->rectTransform().anchoredPosition + Vec2{kViraOffset, 0};
  seatOverlay->SetAsLastSibling();
}

void MatchView::UpdateCards() {
  int pile = 0;
  for (auto& ref : listDeckCardsObjs) {
    Object* card = ref.get();
    if (!card) continue;
    auto* image = card->GetComponent<engine::Image>();
    auto& rt = card->rectTransform();
    rt.sizeDelta = kDeckCard;
    if (image) image->raycastTarget = false;
    if (card->name() == "Vira") {
      if (image) image->sprite = MatchArt::Half(image->sprite);
      rt.sizeDelta = kTableCard;
      rt.localEulerAngles.z = 0;
      continue;
    }
    if (image && !image->sprite) image->sprite = MatchArt::SmallCardBack();
    rt.anchoredPosition = {-pile * 0.6f, pile * 1.6f};
    ++pile;
  }
  for (auto& ref : listCardsOnTableObjs) {
    Object* card = ref.get();
    if (!card || card->IsDestroyed()) continue;
    auto* image = card->GetComponent<engine::Image>();
    // Cards on the table are always small: half-size pictures (the back when covered).
    if (image) {
      image->sprite = MatchArt::Half(image->sprite ? image->sprite : MatchArt::CardBack());
      image->raycastTarget = false;
    }
    auto& rt = card->rectTransform();
    rt.sizeDelta = kTableCard;
    if (card->GetComponent<RestingCard>() || !card->parent()) continue;
    const engine::Vec3 slot = card->parent()->rectTransform().position();
    if (engine::Distance(rt.position(), slot) > 0.5f) continue;
    card->AddComponent<RestingCard>();
    float z = std::fmod(rt.localEulerAngles.z, 360.f);
    if (z > 180) z -= 360;
    if (z < -180) z += 360;
    rt.localEulerAngles.z = z;
    engine::Tweens::Rotate(card, RestingTilt(card->name()), 0.18f).SetEase(engine::Ease::OutQuad);
  }
}

void MatchView::UpdateHud() {
  TrucoController& tc = *scene.trucoController;
  InterfaceController& ui = *scene.interfaceController;
  for (int i = 0; i < 3; ++i)
    if (ui.imgVencedorRodada[i]) ui.imgVencedorRodada[i]->color = MarkerColor(TrickMarker(i));
  // Games are read from the results: the last game ends the match without a trick judged after it.
  for (int i = 0; i < 5; ++i) {
    if (!ui.imgJogos[i]) continue;
    const TrucoState& s = tc.state();
    ui.imgJogos[i]->color = i >= s.jogosCount            ? MatchColors::Empty()
                            : tc.ShownTeam(s.vencedoresJogos[i]) == 1 ? MatchColors::TeamBlue()
                                                        : MatchColors::TeamRed();
  }
  if (txtHandValue) txtHandValue->text = "Mão vale " + std::to_string(tc.state().tentoPartida);
  if (auto* face = ui.btnTrucar->GetComponent<engine::Image>())
    face->color = tc.LocalPlayerCanTruco() ? MatchColors::Orange() : engine::Color::Rgb8(150, 110, 80);
  if (trucoDebug) {
    if (Object* back = trucoDebug->gameObject()->Find("Back"))
      back->SetActive(trucoDebug->debugText && trucoDebug->debugText->gameObject()->activeSelf());
  }
}

void MatchView::UpdateNotification() {
  InterfaceController& ui = *scene.interfaceController;
  Object* note = ui.messageInstantiated.get();
  if (!note) return;
  // A short notice never covers a panel waiting for the player: its text
  // would run through the panel's. The trick markers keep what it said.
  bool panelShown = false;
  for (Object* panel : {ui.panelEndGame, ui.panelExitGame, ui.panelTrucar, ui.panelTrucarPco, ui.panelOnze})
    panelShown = panelShown || (panel && panel->activeSelf());
  note->SetActive(!panelShown);
  // Styled once; told by its banner, not by its address, which a newer
  // notice may take over from a destroyed one.
  if (note->Find("banner")) return;
  Object* banner = Object::Create("banner", note);
  banner->SetSiblingIndex(0);
  MatchStyle::Place(banner, {0, 0}, {980, 104});
  auto* pill = banner->AddComponent<engine::Image>();
  pill->sprite = MatchArt::Pill();
  pill->type = engine::ImageType::Sliced;
  pill->raycastTarget = false;
  if (Object* message = note->Find("txtMessage")) {
    MatchStyle::Place(message, {0, 0}, {920, 90});
    MatchStyle::StyleText(message->GetComponent<engine::Text>(), 46, MatchColors::Cream());
  }
  engine::Tweens::Scale(note, {0.85f, 0.85f, 1}, {1, 1, 1}, 0.2f).SetEase(engine::Ease::OutBack);
}

}  // namespace truco
