/*
 * Turns the state and events of a truco match into pictures, sounds, voices, balloons, panels and
 * markers. Attach hooks one view to the controller as its presenter; a hand then runs from
 * ClearForDeal and ShowDeal through ShowTurn and ShowPlay to ShowTrickEnd and ClearTable. The
 * trick on show lives in listCardsOnTableObjs, shownTable_ and shownWinning_, apart from the
 * controller's state, which may already have moved on. Animations are coroutines that hold
 * pictures through engine::Ref and look them up again after each wait, since a picture can be
 * destroyed in mid-flight. Missing interface or scenario objects are mostly skipped, so a match
 * also runs with little on screen.
 */
#include "game/screens/match/MatchView.h"

#include <cmath>
#include <string>

#include "game/audio/GameSounds.h"
#include "game/screens/match/BalloonController.h"
#include "game/screens/match/ButtonsController.h"
#include "game/screens/match/CardSettings.h"
#include "game/screens/match/HandEndNotice.h"
#include "game/screens/match/InterfaceController.h"
#include "game/screens/match/PanelMaoOnze.h"
#include "game/match/PlayerBehaviour.h"
#include "game/screens/match/ScenarioController.h"
#include "game/screens/match/SeatView.h"
#include "game/match/TrucoController.h"
#include "game/match/rules/CardStrength.h"
#include "game/match/rules/MatchRules.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Debug;

namespace {

// What a seat shows; a seat seated without one gets an empty look.
SeatView* LookOf(PlayerBehaviour* seat) {
  // Callers use the result without a null test and check only the fields inside it, which an empty
  // look may leave null.
  if (SeatView* look = SeatView::Of(seat)) return look;
  auto* look = seat->gameObject()->AddComponent<SeatView>();
  look->SetSeat(seat);
  return look;
}

// Stand-in pictures until the screen gives its art (headless runs): named
// like the real ones, so every lookup behaves the same.
std::vector<engine::SpritePtr> PlaceholderCardPictures() {
  // Gives 4 suits x 10 numbers = 40 one-pixel sprites; numbers 5 to 7 are left out.
  std::vector<engine::SpritePtr> out;
  for (int suit = 0; suit < 4; ++suit)
    for (int number : {1, 2, 3, 4, 8, 9, 10, 11, 12, 13})
      out.push_back(std::make_shared<engine::Sprite>(CardPictureName(number, suit), 1, 1));
  return out;
}

void Signal(PlayerBehaviour& seat, int signal) {
  if (LookOf(&seat)->ballonController) LookOf(&seat)->ballonController->SendSinalBalloon(signal, 3);
}

// A bot partner signals the manilhas it was dealt, strongest first.
engine::Task SignalManilhas(PlayerBehaviour* seat, TrucoController* tc) {
  // The hand is read after this wait, so the signals follow the state as it stands then, not as it
  // was when the task started.
  co_await engine::WaitForSeconds(tc->animationRandom().Range(4, 10));
  bool have[4] = {};  // weakest first
  const TrucoSeat& hand = tc->state().seats[seat->idPlayer - 1];
  for (int k = 0; k < hand.cardCount; ++k) {
    // The four flags are indexed by distance from kManilhaOuros, so kZap may lie at most three
    // above it or the write would leave the array.
    const int v = hand.pCards[k].value;
    if (v >= kManilhaOuros && v <= kZap) have[v - kManilhaOuros] = true;
  }
  for (int id = 4; id >= 1; --id) {
    if (!have[4 - id]) continue;
    Signal(*seat, id);  // shown for 3 s; the next one follows 2 s later
    co_await engine::WaitForSeconds(2);
  }
}

}  // namespace

// Callers pass 999 seconds for talk with no fixed end; CloseBalloons later overwrites that time. A
// seat without a balloon controller says nothing.
void MatchView::Say(PlayerBehaviour& seat, const std::string& text, float seconds) {
  if (LookOf(&seat)->ballonController) LookOf(&seat)->ballonController->SendMesssageBalloon(text, seconds);
}

void MatchView::PlayVoice(PlayerBehaviour& seat, int voice) {
  // Clip choice draws from the looks' source, so voices never shift the rules' draws.
  TrucoController& tc = *scene.trucoController;
  seat.pi.PlayVoice(voice, tc.settings().modalidade, tc.animationRandom());
  if (scene.interfaceController) scene.interfaceController->PlayVoice(seat.idPlayer, voice);
}

void MatchView::ShowSignal(int seat, int signal) {
  if (PlayerBehaviour* s = scene.trucoController->Seat(seat)) Signal(*s, signal);
}

MatchView* MatchView::Attach(MatchScene& s) {
  TrucoController& tc = *s.trucoController;
  // A repeated call returns here, before the scene is copied, so later changes to s do not reach
  // the view's own copy. A presenter of another type fails the cast and is replaced below.
  if (auto* shown = dynamic_cast<MatchView*>(tc.presenter)) return shown;
  engine::Object* o = engine::Object::Create("MatchView", tc.gameObject()->parent());
  auto* view = o->AddComponent<MatchView>();
  view->scene = s;
  // The view keeps its scene by value, so the back pointer has to be set in both the copy and the
  // caller's scene.
  view->scene.view = s.view = view;
  view->SetCardFaces(PlaceholderCardPictures());
  tc.presenter = view;
  return view;
}

// Replaces the whole set. Null sprites stay in the list but get no key, and of two sprites with
// the same key the later one wins. Pictures already on the table keep the sprite they were given.
void MatchView::SetCardFaces(std::vector<engine::SpritePtr> faces) {
  cardsImgs = std::move(faces);
  cardsImgsDic.clear();
  for (const auto& sprite : cardsImgs)
    if (sprite) cardsImgsDic[CardPictureKey(sprite->name())] = sprite;
}

// A face that is not found is logged and answered with the last face that was, which is null
// before the first hit. The key built here must match what CardPictureKey makes of the sprite's
// name in SetCardFaces.
engine::SpritePtr MatchView::CardImage(int number, int suit) {
  const std::string key = CardPictureName(number, suit);
  if (auto it = cardsImgsDic.find(key); it != cardsImgsDic.end()) return lastFace_ = it->second;
  Debug::Log("card: " + key);
  return lastFace_;
}

PlayerBehaviour* MatchView::Seat(int seatNumber) const { return scene.trucoController->Seat(seatNumber); }

void MatchView::PlaySound(int sound) {
  if (scene.interfaceController) scene.interfaceController->PlaySound(GameSounds(sound));
}

void MatchView::Notify(const std::string& message) {
  if (scene.interfaceController) scene.interfaceController->SendMessageNotification(message);
}

// --- the deal ------------------------------------------------------------------------

void MatchView::ClearForDeal() {
  TrucoController& tc = *scene.trucoController;
  for (PlayerBehaviour* seat : tc.players) {
    for (auto& picture : LookOf(seat)->listCardsOnHandObjs)
      if (auto* p = picture.get()) engine::Object::Destroy(p);
    LookOf(seat)->listCardsOnHandObjs.clear();
  }
  // The trick on show is reset with its pictures; a best card left from the last hand would
  // otherwise be compared with the first card of the new one in ShowPlay.
  shownWinning_ = Card{};
  shownTable_.clear();
  if (scene.interfaceController) scene.interfaceController->btnCobrir->gameObject()->SetActive(false);
  for (auto& card : listCardsOnMyHand)
    if (auto* o = card.get()) engine::Object::Destroy(o);
  listCardsOnMyHand.clear();
  // This list holds the vira as well as the pile, since ShowDeal adds both, so one loop removes
  // them.
  for (auto& pile : listDeckCardsObjs)
    if (auto* o = pile.get()) engine::Object::Destroy(o);
  listDeckCardsObjs.clear();
  if (ScenarioController* sc = scenarioController) {
    for (engine::Object* place : sc->canvasCardsOnTable)
      for (engine::Object* child : place->children()) {
        // A destroyed child can still be listed under its place, so the test keeps it from being
        // destroyed a second time.
        if (child->IsDestroyed()) continue;
        Debug::Log("RemoveCardsTable card=" + child->name());
        engine::Object::Destroy(child);
      }
  }
  // ShowTrickEnd holds back the points a hand has just earned; between hands, this is where they
  // first appear.
  ShowScore();
  ShowCallButton();
}

void MatchView::AddCardsOnTable() {
  ScenarioController* sc = scenarioController;
  // Without a scenario or its pile object no pile is drawn, and the rest of the deal goes on.
  engine::Object* pile = sc ? sc->canvasCardsOnTableTransform : nullptr;
  if (!pile) return;
  for (int i = 0; i < qntCardsOnTable; ++i) listDeckCardsObjs.emplace_back(MakeCardPicture(pile, "DeckCard", nullptr));
}

engine::Task MatchView::ShowDeal() {
  TrucoController& tc = *scene.trucoController;
  // The pile comes first, then three passes give each seat one card at a time. With four full
  // hands that is 12 waits of 0.1 s, so about 1.2 s pass before the local cards turn up.
  AddCardsOnTable();
  const int seats = tc.SeatCount();
  for (int pass = 0; pass < 3; ++pass) {
    for (int p = 0; p < seats; ++p) {
      PlayerBehaviour* seat = tc.players[p];
      // A hand under way (a table restored mid-hand): only the cards the seat still holds.
      const int id = seat->idPlayer;
      // Passes count from 0, so a seat still holding two cards is skipped on pass 2. The test
      // stands before the wait and the sound, so a skipped card costs no time.
      if (id >= 1 && id <= seats && pass >= tc.state().seats[size_t(id - 1)].cardCount) continue;
      co_await engine::WaitForSeconds(0.1);
      PlaySound(GameSounds::cardPlace);
      engine::Object* hand = LookOf(seat)->rectCardsHand ? LookOf(seat)->rectCardsHand : seat->gameObject();
      engine::Object* picture = MakeCardPicture(hand, "HandCard", nullptr);
      // The picture is a child of the hand but must start at the deck, so its position is set
      // before the flight begins.
      picture->rectTransform().SetPosition(DeckPosition());
      // This first tilt survives the start of the flight, because MoveToHand passes a start turn
      // of 0, which MovePicture takes as "leave it".
      picture->rectTransform().localEulerAngles.z = tc.animationRandom().Range(8.f, 14.f);
      LookOf(seat)->listCardsOnHandObjs.emplace_back(picture);
      // The flight is started and not awaited, so the next card leaves 0.1 s later while this one
      // is still in the air.
      StartTask(MoveToHand(picture, seat));
    }
  }
  // The face-up cards are made once the dealing loop is over, in addition to the backs that flew
  // to the local seat.
  CreateLocalHandCards();
  for (int i = 0; i < seats; ++i)
    Debug::Log("AddCardsToPlayers player=" + tc.players[i]->internalName + " localindex=" + std::to_string(i) +
               " cards=" + tc.players[i]->GetCardsStr());
  // Only computer partners of the local seat signal, and at a table of two nobody has a partner.
  // The tasks are not awaited, so the deal does not wait out their delay of several seconds.
  if (!TrucoController::IsOnline() && seats > 2)
    for (PlayerBehaviour* seat : tc.players)
      if (!seat->IsLocal() && seat->idTeam == TrucoState::TeamOf(tc.LocalSeat()) &&
          !tc.state().config.IsHuman(seat->idPlayer))
        seat->StartTask(SignalManilhas(seat, &tc));
  co_await engine::WaitForSeconds(0.2);
  const TrucoState& s = tc.state();
  // Mineiro is played without a vira because its manilhas are fixed, so no card is turned up
  // there.
  if (tc.settings().modalidade != MINEIRO && scenarioController) {
    PlaySound(GameSounds::cardPlace);
    listDeckCardsObjs.emplace_back(MakeCardPicture(scenarioController->canvasManilhaOnTable, "Vira",
                                                   CardImage(s.manilhaGame.Number, s.manilhaGame.Suit)));
  }
  const int modalidade = tc.settings().modalidade;
  const bool atThreshold =
      MeetsSpecialHandThreshold(s.time01Point, modalidade) || MeetsSpecialHandThreshold(s.time02Point, modalidade);
  // One team at the threshold is enough to blank the label. This replaces the text ShowCallButton
  // set during ClearForDeal, so it has to come later; the button itself is not disabled here.
  if (scene.interfaceController) scene.interfaceController->SetTextTrucar(atThreshold ? "---" : "Trucar");
}

void MatchView::CreateLocalHandCards() {
  TrucoController& tc = *scene.trucoController;
  const int me = tc.LocalSeat();
  // Seat numbers start at 1, and this test comes before seats[me - 1] is read: a local number with
  // no player leaves the hand empty instead of indexing outside the seats.
  if (!tc.Seat(me) || !scene.interfaceController) return;
  const TrucoSeat& local = tc.state().seats[size_t(me - 1)];
  for (int i = 0; i < local.cardCount; ++i) {
    const Card& dealt = local.pCards[i];
    engine::Object* o = MakeCardPicture(scene.interfaceController->canvasPlayerHand, "CardSettings",
                                        CardImage(dealt.Number, dealt.Suit));
    auto* layout = o->AddComponent<engine::LayoutElement>();
    layout->preferredWidth = 300;
    layout->preferredHeight = 500;
    auto* settings = o->AddComponent<CardSettings>();
    settings->imgCard = o->GetComponent<engine::Image>();
    // RemoveCardPictures finds the picture of a played card by this value, so it must be the card
    // whose face is shown.
    settings->card = dealt;
    settings->controls = scene.buttonsController;
    listCardsOnMyHand.emplace_back(o);
  }
}

// --- turns, cards and tricks ----------------------------------------------------------------

void MatchView::HideTurns() {
  for (PlayerBehaviour* seat : scene.trucoController->players)
    if (LookOf(seat)->playerTurn) LookOf(seat)->playerTurn->SetActive(false);
}

// Lights one seat and leaves the others as they are, so HideTurns has to run first if only one
// ring is to show.
void MatchView::ShowTurn(int seatNumber) {
  if (scene.interfaceController) {
    ShowCovering();
    // The run button exists only online, for the last seat of a third trick.
    scene.interfaceController->btnCorrer->gameObject()->SetActive(false);
  }
  if (PlayerBehaviour* seat = Seat(seatNumber); seat && LookOf(seat)->playerTurn) LookOf(seat)->playerTurn->SetActive(true);
}

void MatchView::RemoveCardPictures(PlayerBehaviour& seat, const Card& card) {
  // The local seat has two pictures for each card, a face-up one and a back, and a play removes
  // both. The face-up one is matched by its face.
  if (seat.IsLocal()) {
    for (auto it = listCardsOnMyHand.begin(); it != listCardsOnMyHand.end(); ++it) {
      engine::Object* o = it->get();
      auto* settings = o ? o->GetComponent<CardSettings>() : nullptr;
      if (settings && settings->card.SameFace(card)) {
        engine::Object::Destroy(o);
        listCardsOnMyHand.erase(it);
        break;
      }
    }
  }
  if (!LookOf(&seat)->listCardsOnHandObjs.empty()) {
    // Backs carry no card, so any of them can stand for the one played; the last is taken because
    // removing it shifts no others.
    if (auto* o = LookOf(&seat)->listCardsOnHandObjs.back().get()) engine::Object::Destroy(o);
    LookOf(&seat)->listCardsOnHandObjs.pop_back();
  }
}

engine::Task MatchView::ShowPlay(const TrucoEvent& e) {
  // The card is copied and nothing is read from e after the flight starts, so the event need not
  // outlive the animation.
  const Card card = e.card;
  // A higher value takes the lead. An equal value from another team sets teamWinning to 0, a draw:
  // a 9 from team 1 and then a 9 from team 2 gives 0, and a later 10 takes the lead again. An
  // equal card from the leading team changes nothing.
  if (shownWinning_.value < card.value) {
    shownWinning_ = card;
  } else if (shownWinning_.value == card.value && card.teamWinning != shownWinning_.teamWinning) {
    shownWinning_.teamWinning = 0;
    Debug::Log("CallUseCard draw");
  }
  Debug::Log("CallUseCard winning card=" + shownWinning_.GetCardStr() + " idPlayer=" +
             std::to_string(shownWinning_.idPlayer));
  PlaySound(GameSounds::cardPlace);
  PlayerBehaviour* seat = Seat(e.seat);
  // The hand pictures go before the flying one is made, so the card is not seen in the hand and in
  // the air at once.
  if (seat) RemoveCardPictures(*seat, card);
  engine::Object* slot = TableSlot(e.seat);
  engine::Object* picture =
      MakeCardPicture(slot, card.GetCardStr(), e.covered ? nullptr : CardImage(card.Number, card.Suit));
  if (seat) picture->rectTransform().SetPosition(seat->gameObject()->rectTransform().position());
  listCardsOnTableObjs.emplace_back(picture);
  // Each play adds to both lists together, because CheckCardColor pairs picture and card by index.
  shownTable_.push_back(card);
  // The table may be cleared during the flight; the Ref then yields null, where the raw pointer
  // would dangle.
  engine::Ref<engine::Object> ref(picture);
  const engine::Vec3 target = slot->rectTransform().position();
  co_await MovePicture(ref, target, 0, 10, 49);
  // MovePicture may stop just short of the target, and in fast mode it does not move at all, so
  // the final position is set here.
  if (auto* p = ref.get()) p->rectTransform().SetPosition(target);
  // Colours wait for the landing, so the table does not give away the new leader while the card is
  // still in the air.
  CheckCardColor();
}

void MatchView::ShowTrickEnd(const TrucoEvent& trick, const TrucoEvent* hand) {
  const TrucoState& s = scene.trucoController->state();
  // The points stay as they were until the next deal.
  int team1 = s.time01Point, team2 = s.time02Point;
  // The event's totals already include the hand's value, so it is taken off the winner again:
  // team1 at 7 after winning a hand worth 3 is shown as 4 until the next deal. A null hand means
  // that the trick did not end the hand, and the state's points are used.
  if (hand) {
    team1 = hand->team1 - (hand->winner == 1 ? hand->value : 0);
    team2 = hand->team2 - (hand->winner == 2 ? hand->value : 0);
  }
  const TrucoController& tc = *scene.trucoController;
  ShowScore(tc.LocalTeam() == 1 ? team1 : team2, tc.LocalTeam() == 1 ? team2 : team1);
  // Team 0 marks a tied trick. When a team did win but its seat cannot be found, the else branch
  // below tells it as a rival win.
  if (trick.team != 0) {
    PlayerBehaviour* winner = Seat(trick.seat);
    if (winner && winner->idTeam == tc.LocalTeam()) {
      Notify("Seu time venceu a rodada!");
      PlaySound(GameSounds::pointWin);
    } else {
      Notify("Time rival venceu a rodada!");
      PlaySound(GameSounds::pointLose);
    }
  } else {
    Notify("Amarrou!");
    PlaySound(GameSounds::pointEmpate);
  }
  if (!hand) return;
  // Told as this device's team sees it.
  const std::array<int, 3> tricks = {tc.ShownTeam(s.vencedoresRodada[0]), tc.ShownTeam(s.vencedoresRodada[1]),
                                     tc.ShownTeam(s.vencedoresRodada[2])};
  // Only the first rodadasCount entries are passed, so with two tricks played the third slot has
  // no say in the result.
  const HandEndNotice notice = HandEndNoticeFor(DecideHand(std::span<const int>(tricks.data(), size_t(s.rodadasCount))));
  Notify(std::string(notice.message));
  if (notice.hasSound) PlaySound(notice.sound);
}

engine::Task MatchView::ClearTable(bool handOver) {
  if (!listCardsOnTableObjs.empty()) PlaySound(GameSounds::cardSliding);
  co_await engine::WaitForSeconds(0.5);
  // The flights run side by side and are not awaited. At 10 units every 0.01 s a picture covers at
  // most about 500 units in the next half second; one still under a table place after that is
  // destroyed by the sweep below, and its flight ends when the Ref turns null.
  for (auto& picture : listCardsOnTableObjs)
    if (picture) StartTask(MoveTrash(picture));
  co_await engine::WaitForSeconds(0.5);
  listCardsOnTableObjs.clear();
  shownTable_.clear();
  shownWinning_ = Card{};
  if (ScenarioController* sc = scenarioController)
    for (engine::Object* place : sc->canvasCardsOnTable)
      for (engine::Object* child : place->children())
        if (!child->IsDestroyed()) engine::Object::Destroy(child);
  // Between tricks of the same hand the seats keep their remaining cards; only the end of a hand
  // sends those away too.
  if (!handOver) co_return;
  auto& players = scene.trucoController->players;
  PlaySound(GameSounds::cardSliding);
  for (PlayerBehaviour* seat : players)
    for (auto& picture : LookOf(seat)->listCardsOnHandObjs)
      if (picture) StartTask(MoveTrash(picture));
  co_await engine::WaitForSeconds(0.5);
  for (PlayerBehaviour* seat : players) {
    for (auto& picture : LookOf(seat)->listCardsOnHandObjs)
      if (auto* p = picture.get()) engine::Object::Destroy(p);
    LookOf(seat)->listCardsOnHandObjs.clear();
  }
}

void MatchView::ShowNextTrick() {
  // Shows the button for either team's state. ShowCovering hides it again if the local team has
  // already covered, so ShowTurn has to come after this.
  if (scene.interfaceController) scene.interfaceController->btnCobrir->gameObject()->SetActive(true);
}

void MatchView::CheckCardColor() {
  InterfaceController* ui = scene.interfaceController;
  if (!ui) return;
  // Both sizes bound the loop, so lists of different length are never read past the shorter one.
  for (size_t i = 0; i < listCardsOnTableObjs.size() && i < shownTable_.size(); ++i) {
    engine::Object* o = listCardsOnTableObjs[i].get();
    auto* image = o ? o->GetComponent<engine::Image>() : nullptr;
    if (!image) continue;
    // Every card that equals the best value is coloured, not just the first. In a draw all the
    // tied cards turn yellow, while two equal cards of one team both get that team's colour.
    if (shownTable_[i].value == shownWinning_.value) {
      image->color = shownWinning_.teamWinning == 0   ? ui->clrYellow
                     : scene.trucoController->ShownTeam(shownWinning_.teamWinning) == 1 ? ui->clrBlue
                                                      : ui->clrRed;
    } else {
      image->color = ui->clrWhite;
    }
  }
}

// --- the score and the controls ------------------------------------------------------------

void MatchView::ShowScore() {
  const TrucoState& s = scene.trucoController->state();
  const bool first = scene.trucoController->LocalTeam() == 1;
  ShowScore(first ? s.time01Point : s.time02Point, first ? s.time02Point : s.time01Point);
}

void MatchView::ShowScore(int ours, int theirs) {
  InterfaceController* ui = scene.interfaceController;
  if (!ui) return;
  const TrucoState& s = scene.trucoController->state();
  const TrucoController& tc = *scene.trucoController;
  ui->txtTentoPartidaBlue->text = std::to_string(ours);
  ui->txtTentoPartidaRed->text = std::to_string(theirs);
  // With no trick finished in this hand there is nothing to cover or run from yet, so both buttons
  // are hidden.
  if (s.rodadasCount == 0) {
    ui->btnCobrir->gameObject()->SetActive(false);
    ui->btnCorrer->gameObject()->SetActive(false);
  }
  using IC = InterfaceController;
  for (int i = 0; i < 3; ++i) {
    const char* m = IC::kBtnBlack;
    // Winner 0 is a tied trick. With two tricks played, the first tied and the second ours, the
    // markers read yellow, blue, black.
    if (i < s.rodadasCount) m = s.vencedoresRodada[i] == 0 ? IC::kBtnYellow : tc.ShownTeam(s.vencedoresRodada[i]) == 1 ? IC::kBtnBlue : IC::kBtnRed;
    SetMarker(ui->imgVencedorRodada[i], trickMarkers_[i], m);
  }
  for (int i = 0; i < 5; ++i) {
    const char* m = IC::kBtnBlack;
    // Games get no yellow marker: whatever is not ours is shown as the rivals'.
    if (i < s.jogosCount) m = tc.ShownTeam(s.vencedoresJogos[i]) == 1 ? IC::kBtnBlue : IC::kBtnRed;
    SetMarker(ui->imgJogos[i], gameMarkers_[i], m);
  }
}

void MatchView::SetMarker(engine::Image* image, std::string& slot, const char* sprite) {
  // The name is stored before the image is checked, so TrickMarker and GameMarker report it even
  // where there is no image to colour.
  slot = sprite;
  if (!image) return;
  InterfaceController& ui = *scene.interfaceController;
  if (slot == InterfaceController::kBtnYellow) image->color = ui.clrYellow;
  else if (slot == InterfaceController::kBtnBlue) image->color = ui.clrBlue;
  else if (slot == InterfaceController::kBtnRed) image->color = ui.clrRed;
  else image->color = engine::Color::Black();
}

void MatchView::ShowCallButton() {
  InterfaceController* ui = scene.interfaceController;
  if (!ui) return;
  const TrucoState& s = scene.trucoController->state();
  // ShownTeam gives the team as this device sees it: 1 is ours and 2 the rivals. Our own call
  // reads as already made, a rival call shows its level, and with no caller the button offers a
  // new call.
  const int caller = scene.trucoController->ShownTeam(s.trucoTeam);
  if (caller == 1) ui->SetTextTrucar("Trucado");
  else if (caller == 2) ui->SetTextTrucar(std::string(TrucoTextValue(s.trucoId, scene.trucoController->settings().modalidade)));
  else ui->SetTextTrucar("Trucar");
}

void MatchView::ShowCovering() {
  InterfaceController* ui = scene.interfaceController;
  if (!ui) return;
  const TrucoState& st = scene.trucoController->state();
  // This only ever hides the button. Showing it is left to ShowNextTrick, so a team that has
  // covered does not get it back on its next turn.
  if (scene.trucoController->LocalTeam() == 1 ? st.time01cobriu : st.time02cobriu) ui->btnCobrir->gameObject()->SetActive(false);
  const ButtonsController* controls = scene.buttonsController;
  ui->txtCobrir->text = controls && controls->playerCobrindo ? "Cobrindo" : "Cobrir";
}

void MatchView::CloseBalloons(float time) {
  for (PlayerBehaviour* seat : scene.trucoController->players) {
    BalloonController* b = LookOf(seat)->ballonController;
    if (!b) continue;
    // A positive time replaces what each balloon had left, which is how a 999-second one is cut
    // short; zero or less also hides it at once.
    b->ballonTime = time;
    if (time <= 0) b->Hide();
  }
}

// --- what actions say ---------------------------------------------------------------

void MatchView::ShowAction(const TrucoAction& a, const TrucoEvents& events, int levelBefore) {
  // The events are those the action produced, and levelBefore is the call's level before it, which
  // can no longer be read from the state once the action has been applied.
  TrucoController& tc = *scene.trucoController;
  PlayerBehaviour* seat = Seat(a.seat);
  InterfaceController* ui = scene.interfaceController;
  const int modalidade = tc.settings().modalidade;
  switch (a.kind) {
    case TrucoAction::PlayCard:
      for (const TrucoEvent& e : events)
        if (e.kind == TrucoEvent::Played && seat)
          Debug::Log("UseCard card=" + e.card.GetCardStr() + " player=" + seat->internalName);
      break;
    // Partners tell their cards only after a call that did not come from this device's own player,
    // who has to answer it.
    case TrucoAction::CallTruco: ShowTrucoCall(a.seat, !tc.SourceOf(a.seat).IsLocal()); break;
    case TrucoAction::ProposeTruco:
      if (!seat) break;
      PlayVoice(*seat, 8);
      Say(*seat, "Vamos Trucar?", 999);
      if (ui) ui->panelTrucarPco->SetActive(true);
      break;
    case TrucoAction::AnswerProposal:
      if (ui) ui->panelTrucarPco->SetActive(false);
      if (a.answer == 1) {
        // The voice belongs to the seat named in the event, which need not be the one that
        // answered the proposal.
        for (const TrucoEvent& e : events)
          if (e.kind == TrucoEvent::TrucoCalled) ShowTrucoCall(e.seat, false);
      } else if (seat) {
        // The old balloons must close before the answer is said; the other way round, the new
        // balloon would be hidden at once.
        CloseBalloons(0);
        PlayVoice(*seat, 5);
        Say(*seat, "Vamos com calma...", 3);
      }
      break;
    case TrucoAction::AnswerTruco:
      // The person's own answer is heard as it is given; the team's answer when all have answered.
      if (!seat || !tc.SourceOf(a.seat).IsLocal()) break;
      if (a.answer == 0) {
        PlayVoice(*seat, 6);
        Say(*seat, "Tô fora!", 3);
      } else if (a.answer == 1) {
        PlayVoice(*seat, 7);
        Say(*seat, "Desce marreco!", 3);
      } else {
        PlayVoice(*seat, std::min(levelBefore, 3));
        Say(*seat, std::string(TrucoTextValue(levelBefore, modalidade)), 3);
      }
      break;
    case TrucoAction::DecideSpecialHand:
      if (!seat) break;
      Debug::Log("Decide11Hand player=" + seat->internalName + (a.answer == 1 ? " play" : " refuse"));
      // Answer 1 plays the hand and any other value refuses it.
      if (a.answer == 1) {
        Say(*seat, "Vamos jogar!", 3);
        PlayVoice(*seat, 7);
      } else {
        PlayVoice(*seat, 6);
        Say(*seat, "Melhor Não", 3);
      }
      break;
    case TrucoAction::Signal:
      if (seat) Signal(*seat, a.answer);
      break;
    default: break;
  }
}

void MatchView::ShowTrucoCall(int seatNumber, bool showPartnersCards) {
  PlayerBehaviour* seat = Seat(seatNumber);
  if (!seat) return;
  // The level is read from the state, so the call must already have been applied when this runs.
  const TrucoState& s = scene.trucoController->state();
  // Call voices end at 3, so a level of 4 is heard as voice 3; the balloon's text still uses the
  // real level.
  PlayVoice(*seat, std::min(s.trucoId, 3));
  Say(*seat, std::string(TrucoTextValue(s.trucoId, scene.trucoController->settings().modalidade)), 3);
  if (showPartnersCards) PartnersSayTheirCards();
}

void MatchView::PartnersSayTheirCards() {
  static const char* kTexts[] = {"Nenhuma carta boa...", "Uma carta boa...", "Duas cartas boas...",
                                 "Três cartas boas..."};
  const TrucoState& s = scene.trucoController->state();
  for (PlayerBehaviour* seat : scene.trucoController->players) {
    // Rivals are skipped so that their hands are not given away, and the local player can already
    // see his own cards.
    if (seat->idTeam != TrucoState::TeamOf(scene.trucoController->LocalSeat()) || seat->IsLocal()) continue;
    const TrucoSeat& hand = s.seats[seat->idPlayer - 1];
    // Cards of value 13 or more count as good: values 14, 13 and 5 give 2, "Duas cartas boas...".
    // The min below keeps the index inside the four texts.
    int good = 0;
    for (int k = 0; k < hand.cardCount; ++k)
      if (hand.pCards[k].value >= 13) good++;
    Say(*seat, kTexts[std::min(good, 3)], 999);
  }
}

void MatchView::ShowTrucoWait() {
  Debug::Log("ShowTrucoPanel");
  InterfaceController* ui = scene.interfaceController;
  if (!ui) return;
  const TrucoState& s = scene.trucoController->state();
  // The panel with the answers opens only when the rivals called; after our own call just the
  // waiting panel shows.
  ui->panelTrucar->SetActive(scene.trucoController->ShownTeam(s.trucoTeam) == 2);
  // At level 3 there is no higher call left, so the raise button goes.
  ui->btnAumentarTento->gameObject()->SetActive(s.trucoId < 3);
  ui->panelInvisible->SetActive(true);
  ui->panelWaitingTruco->SetActive(true);
}

void MatchView::HideTrucoWait() {
  if (InterfaceController* ui = scene.interfaceController) {
    ui->panelWaitingTruco->SetActive(false);
    ui->panelInvisible->SetActive(false);
    ui->panelTrucar->SetActive(false);
  }
  // Cuts the partners' 999-second talk about their cards to 3 seconds once the call is settled.
  CloseBalloons(3);
}

void MatchView::ShowAnswerResolved(const TrucoEvent& e) {
  const TrucoState& s = scene.trucoController->state();
  const int modalidade = scene.trucoController->settings().modalidade;
  // Done before the seat lookup, so the label is right even when the answering seat cannot be
  // found.
  if (e.answer != 0 && modalidade != MINEIRO) ShowCallButton();
  PlayerBehaviour* seat = Seat(e.seat);
  if (!seat) return;
  if (e.answer == 0) {
    Debug::Log("TrucoRun=" + seat->internalName);
    PlayVoice(*seat, 6);
    Say(*seat, "To de boa!", 3);
    return;
  }
  if (e.answer == 1) {
    PlayVoice(*seat, 7);
    Say(*seat, "Desce então!", 3);
    Debug::Log("TrucoAccept=" + seat->internalName + " trucoid=" + std::to_string(s.trucoId) +
               " trucoTeam=" + std::to_string(s.trucoTeam));
    return;
  }
  // Answers 0 and 1 have returned above, so this is a raise, and the text takes its level from the
  // state.
  PlayVoice(*seat, std::min(s.trucoId, 3));
  Say(*seat, "Eu retruco e peço " + std::string(TrucoTextValue(s.trucoId, modalidade)), 3);
  Debug::Log("TrucoRise=" + seat->internalName + " trucoid=" + std::to_string(s.trucoId) +
             " trucoTeam=" + std::to_string(s.trucoTeam));
}

// --- the special hand ------------------------------------------------------------------

void MatchView::ShowSpecialHandOffer(int team) {
  InterfaceController* ui = scene.interfaceController;
  if (!ui) return;
  // Only the deciding team sees the cards and buttons; the waiting panel below opens for both
  // teams.
  if (scene.trucoController->ShownTeam(team) == 1) {
    ui->panelOnze->SetActive(true);
    FillSpecialHandPanel();
  }
  ui->panelWaitingOnze->SetActive(true);
}

void MatchView::HideSpecialHand() {
  InterfaceController* ui = scene.interfaceController;
  if (!ui) return;
  ui->panelOnze->SetActive(false);
  // FillSpecialHandPanel switches these buttons on separately from the panel, even while it is
  // hidden, so they are switched off separately too.
  ui->panelOnzeButton01->gameObject()->SetActive(false);
  ui->panelOnzeButton02->gameObject()->SetActive(false);
  ui->panelWaitingOnze->SetActive(false);
}

bool MatchView::LocalTeamFacesSpecialHand() const {
  const TrucoState& s = scene.trucoController->state();
  const int modalidade = scene.trucoController->settings().modalidade;
  const bool first = scene.trucoController->LocalTeam() == 1;
  const int ours = first ? s.time01Point : s.time02Point, theirs = first ? s.time02Point : s.time01Point;
  // False when both teams are at the threshold, as neither then has a special hand of its own to
  // decide.
  return MeetsSpecialHandThreshold(ours, modalidade) && !MeetsSpecialHandThreshold(theirs, modalidade);
}

void MatchView::FillSpecialHandPanel() {
  InterfaceController* ui = scene.interfaceController;
  if (!ui) return;
  TrucoController& tc = *scene.trucoController;
  const TrucoState& s = tc.state();
  const bool mineiro = tc.settings().modalidade == MINEIRO;
  ui->txtMaoDezOnze->text = mineiro ? "MAO DE DEZ" : "MAO DE ONZE";
  ui->panelOnzeButton01->gameObject()->SetActive(true);
  ui->panelOnzeButton02->gameObject()->SetActive(true);
  ui->panelOnzeVira->SetActive(!mineiro);
  if (!mineiro) ui->imgOnzeVira->sprite = CardImage(s.manilhaGame.Number, s.manilhaGame.Suit);
  const int members = tc.settings().qntPlayers;
  for (int row = 0; row < int(ui->maosDeOnze.size()); ++row) {
    PanelMaoOnze* panel = ui->maosDeOnze[row];
    // The second test keeps row * 2 inside the table: with two seats, row 1 would read index 2 and
    // is hidden instead.
    const bool used = row < members && row * 2 < tc.SeatCount();
    panel->gameObject()->SetActive(used);
    if (!used) continue;
    panel->txtName->text = tc.players[row * 2]->internalName;
    const TrucoSeat& hand = s.seats[row * 2];
    // Places beyond the cards held are set to null, or a picture from an earlier hand would stay
    // in the panel.
    for (int k = 0; k < 3; ++k)
      if (panel->imgCards[k])
        panel->imgCards[k]->sprite =
            k < hand.cardCount ? CardImage(int(hand.pCards[k].Number), int(hand.pCards[k].Suit)) : nullptr;
  }
}

// --- the end ------------------------------------------------------------------------------

void MatchView::ShowMatchEnd(const MatchRewardSink::Balances& reward, int goldBonus, int descBonus) {
  TrucoController& tc = *scene.trucoController;
  InterfaceController* ui = scene.interfaceController;
  const bool won = tc.state().matchWinner == tc.LocalTeam();
  PlaySound(won ? GameSounds::pointWin : GameSounds::pointLose);
  if (!ui) return;
  // No new deal follows the last hand, so the points that ShowTrickEnd held back are brought up to
  // date here.
  ShowScore();
  ui->panelEndGame->SetActive(true);
  const bool cup = tc.settings().campanha != 0;
  // A rematch is offered only after an offline match outside a cup, and only where rewards are
  // shown.
  if (cup || TrucoController::IsOnline() || !showsRewards) ui->btnRevanche->gameObject()->SetActive(false);
  ui->txtEndGameWin->gameObject()->SetActive(won);
  ui->txtEndGameLose->gameObject()->SetActive(!won);
  // A loss hides every reward line and stops here, so the reward figures are used only for a win.
  if (!won || !showsRewards) {
    ui->txtGoldReward->gameObject()->SetActive(false);
    ui->txtExpReward->gameObject()->SetActive(false);
    ui->imageGoldReward->gameObject()->SetActive(false);
    ui->imageXpReward->gameObject()->SetActive(false);
    return;
  }
  ui->panelEndGameReward->SetActive(true);
  // The sums are worked out for display from the balances before the match: 100 coins and a bonus
  // of 50 read "100 + (50) = 150 moedas.". Passing balances that already include the bonus would
  // count it twice.
  const int c = reward.coinsBefore, x = reward.experienceBefore;
  ui->txtGoldReward->text =
      std::to_string(c) + " + (" + std::to_string(goldBonus) + ") = " + std::to_string(c + goldBonus) + " moedas.";
  ui->txtExpReward->text =
      std::to_string(x) + " + (" + std::to_string(descBonus) + ") = " + std::to_string(x + descBonus) + " pontos.";
}

// --- pictures -------------------------------------------------------------------------------

engine::Object* MatchView::MakeCardPicture(engine::Object* parent, const std::string& name, engine::SpritePtr face) {
  // A null face makes a card that cannot be read, as used for the pile, the dealt backs and
  // covered cards. The caller places the picture.
  engine::Object* o = engine::Object::Create(name, parent);
  o->rectTransform().sizeDelta = {150, 230};
  o->AddComponent<engine::Image>()->sprite = std::move(face);
  return o;
}

engine::Object* MatchView::TableSlot(int idPlayer) const {
  // Until the card places exist, or for a seat number outside them, the card goes to the
  // scenario's object or to the view's own, so callers always get a parent.
  if (idPlayer >= 1 && idPlayer <= int(cardsPositions.size())) return cardsPositions[idPlayer - 1];
  return scenarioController ? scenarioController->gameObject() : gameObject();
}

engine::Vec3 MatchView::DeckPosition() const {
  if (scenarioController && scenarioController->cardStartPos)
    return scenarioController->cardStartPos->rectTransform().position();
  return {};
}

engine::Task MatchView::MovePicture(engine::Ref<engine::Object> picture, engine::Vec3 target, float startTurn,
                                    float minTurn, float maxTurn) {
  if (auto* p = picture.get(); p && startTurn != 0) p->rectTransform().localEulerAngles.z = startTurn;
  // Fast mode returns without moving anything, so each caller must itself put the picture in its
  // final state afterwards.
  if (scene.trucoController->fastMode) co_return;
  // The picture is fetched again on every step, because it may have been destroyed during the
  // wait; the flight then simply ends.
  while (auto* p = picture.get()) {
    engine::Vec3 at = p->rectTransform().position();
    const float dx = target.x - at.x, dy = target.y - at.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d < kLandDistance) co_return;
    // The last step jumps to the target instead of overshooting it. From 25 units away the
    // distance goes 15, 5, 0, and the next check ends the flight. In the other branch d is above
    // 10, so the division is never by zero.
    if (d <= kMoveStep)
      at = target;
    else
      at = {at.x + dx / d * kMoveStep, at.y + dy / d * kMoveStep, at.z};
    p->rectTransform().SetPosition(at);
    // The spin is drawn anew for each step from the animation's own random source, so it leaves
    // the rules' draws alone.
    p->rectTransform().localEulerAngles.z += scene.trucoController->animationRandom().Range(minTurn, maxTurn);
    co_await engine::WaitForSeconds(0.01);
  }
}

engine::Task MatchView::MoveToHand(engine::Ref<engine::Object> picture, PlayerBehaviour* seat) {
  engine::Object* hand = LookOf(seat)->rectCardsHand ? LookOf(seat)->rectCardsHand : seat->gameObject();
  co_await MovePicture(picture, hand->rectTransform().position(), 0, 4, 99);
  // The spin leaves a random angle, so position and rotation are reset relative to the hand. In
  // fast mode this alone brings the card from the deck.
  if (auto* p = picture.get()) {
    p->rectTransform().anchoredPosition = {0, 0};
    p->rectTransform().localEulerAngles = {};
  }
}

engine::Task MatchView::MoveTrash(engine::Ref<engine::Object> picture) {
  co_await MovePicture(picture, DeckPosition(), 0, 4, 99);
  // The picture may already be gone if ClearTable swept the table first, so it is looked up once
  // more before being destroyed.
  if (auto* p = picture.get()) engine::Object::Destroy(p);
}

}  // namespace truco
