// TrucoController: showing what each action did over time: cards flying,
// tricks and hands ending, then the next prompt or the next deal.
#include "game/match/TrucoController.h"

#include <cmath>
#include <string>

#include "game/match/BalloonController.h"
#include "game/match/ButtonsController.h"
#include "game/match/CardSettings.h"
#include "game/match/DesafiosController.h"
#include "game/match/HandEndNotice.h"
#include "game/match/InterfaceController.h"
#include "game/audio/GameSounds.h"
#include "game/match/rules/MatchRules.h"
#include "game/match/PlayerBehaviour.h"
#include "game/match/ScenarioController.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Debug;

namespace {

const TrucoEvent* Find(const TrucoEvents& events, TrucoEvent::Kind kind) {
  for (const TrucoEvent& e : events)
    if (e.kind == kind) return &e;
  return nullptr;
}

}  // namespace

engine::Task TrucoController::Present(TrucoAction action, TrucoEvents events) {
  const TrucoEvent* hand = Find(events, TrucoEvent::HandEnded);
  switch (action.kind) {
    case TrucoAction::PlayCard: {
      if (const TrucoEvent* played = Find(events, TrucoEvent::Played)) co_await ShowPlay(*played);
      if (forcedWinner_ && action.seat == 1) {
        // The debug overlay's forced result ends the match on this card.
        TrucoState& s = state_;
        s.jogosCount = std::int8_t(std::clamp(settings().melhorDe, 1, 5));
        for (int i = 0; i < s.jogosCount; ++i) s.vencedoresJogos[i] = std::int8_t(forcedWinner_);
        s.matchWinner = forcedWinner_;
        s.phase = TrucoPhase::MatchOver;
        co_await MoveCardsToTrash(true);
        ShowMatchEnd();
        co_return;
      }
      const TrucoEvent* trick = Find(events, TrucoEvent::TrickEnded);
      if (!trick) {
        co_await TurnAfterWait();
        co_return;
      }
      HideIconTurn();
      co_await engine::WaitForSeconds(0.5);
      if (interfaceController) interfaceController->CheckPlayerCobrindo();
      co_await ShowTrickEnd(*trick, hand);
      if (hand) {
        co_await ShowHandEnd(false, 0);
        co_return;
      }
      if (interfaceController) interfaceController->btnCobrir->gameObject()->SetActive(true);
      Debug::Log("ContinueGame JogarRodada");
      co_await TurnAfterWait();
      co_return;
    }
    case TrucoAction::CallTruco:
      ShowTrucoPanel();
      PromptSeats();
      co_return;
    case TrucoAction::ProposeTruco:
      PromptSeats();
      co_return;
    case TrucoAction::AnswerProposal:
      if (action.answer == 1) ShowTrucoPanel();
      PromptSeats();
      co_return;
    case TrucoAction::AnswerTruco: {
      if (interfaceController) {
        interfaceController->panelWaitingTruco->SetActive(false);
        interfaceController->panelInvisible->SetActive(false);
        interfaceController->panelTrucar->SetActive(false);
      }
      if (buttonsController) buttonsController->CloseAllBalloons(3);
      const TrucoEvent* answered = Find(events, TrucoEvent::TrucoAnswered);
      if (answered) ShowAnswerResolved(*answered);
      if (hand) {
        co_await ShowHandEnd(true, 1);
      } else if (answered && answered->answer == 2) {
        ShowTrucoPanel();
        PromptSeats();
      } else if (state_.jogadorDaVez != 1) {
        co_await TurnAfterWait();
      } else {
        PromptSeats();
      }
      co_return;
    }
    case TrucoAction::DecideSpecialHand: {
      co_await engine::WaitForSeconds(0.5);
      const TrucoEvent* result = Find(events, TrucoEvent::SpecialResult);
      Debug::Log(std::string("answers11Hand=") + (result && result->play ? "true" : "false"));
      if (interfaceController) {
        interfaceController->panelOnze->SetActive(false);
        interfaceController->panelOnzeButton01->gameObject()->SetActive(false);
        interfaceController->panelOnzeButton02->gameObject()->SetActive(false);
        interfaceController->panelWaitingOnze->SetActive(false);
      }
      if (hand) {
        if (buttonsController) buttonsController->CloseAllBalloons(0);
        co_await ShowHandEnd(false, 0);
        co_return;
      }
      Debug::Log("StartGame jogadorComecou=" + std::to_string(state_.jogadorComecou) +
                 " jogadorDaVez=" + std::to_string(state_.jogadorDaVez));
      co_await TurnAfterWait();
      co_return;
    }
    default:
      PromptSeats();
      co_return;
  }
}

engine::Task TrucoController::TurnAfterWait() {
  Debug::Log("JogarRodada jogadorDaVez=" + std::to_string(state_.jogadorDaVez));
  HideIconTurn();
  co_await engine::WaitForSeconds(0.5);
  if (interfaceController) {
    interfaceController->CheckPlayerCobrindo();
    // The run button exists only online, for the last seat of a third trick.
    interfaceController->btnCorrer->gameObject()->SetActive(false);
  }
  if (PlayerBehaviour* seat = Seat(state_.jogadorDaVez); seat && seat->playerTurn) seat->playerTurn->SetActive(true);
  PromptSeats();
}

engine::Task TrucoController::ShowPlay(const TrucoEvent& e) {
  Card card = e.card;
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
  if (seat) seat->RemoveCardPictures(card);
  engine::Object* slot = TableSlot(e.seat);
  engine::Object* picture =
      MakeCardPicture(slot, card.GetCardStr(), e.covered ? nullptr : CardImage(card.Number, card.Suit));
  if (seat) picture->rectTransform().SetPosition(seat->gameObject()->rectTransform().position());
  listCardsOnTableObjs.emplace_back(picture);
  shownTable_.push_back(card);
  engine::Ref<engine::Object> ref(picture);
  const engine::Vec3 target = slot->rectTransform().position();
  co_await MovePicture(ref, target, 0, 10, 49);
  if (auto* p = ref.get()) p->rectTransform().SetPosition(target);
  CheckCardColor();
}

engine::Task TrucoController::ShowTrickEnd(const TrucoEvent& trick, const TrucoEvent* hand) {
  if (interfaceController) {
    // The points stay as they were until the next deal.
    int team1 = state_.time01Point, team2 = state_.time02Point;
    if (hand) {
      team1 = hand->team1 - (hand->winner == 1 ? hand->value : 0);
      team2 = hand->team2 - (hand->winner == 2 ? hand->value : 0);
    }
    interfaceController->CheckPointsGame(team1, team2);
  }
  if (trick.team != 0) {
    PlayerBehaviour* winner = Seat(trick.seat);
    if (winner && winner->idTeam == 1) {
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
  const bool handOver = hand != nullptr;
  if (handOver) {
    const std::array<int, 3> tricks = {state_.vencedoresRodada[0], state_.vencedoresRodada[1],
                                       state_.vencedoresRodada[2]};
    const HandDecision decision = DecideHand(std::span<const int>(tricks.data(), size_t(state_.rodadasCount)));
    const HandEndNotice notice = HandEndNoticeFor(decision);
    Notify(std::string(notice.message));
    if (notice.hasSound) PlaySound(notice.sound);
  }
  Debug::Log("teamWon=" + std::to_string(state_.timeVencedor));
  co_await MoveCardsToTrash(handOver);
}

engine::Task TrucoController::ShowHandEnd(bool moveCardsFirst, float delay) {
  if (moveCardsFirst) {
    Debug::Log("ContinueGame delay=" + std::to_string(delay));
    co_await engine::WaitForSeconds(delay);
    co_await MoveCardsToTrash(true);
  }
  Debug::Log("ContinueGame->AddPointsEndRound");
  co_await engine::WaitForSeconds(1);
  if (state_.IsOver()) {
    ShowMatchEnd();
    co_return;
  }
  StartNewGame(false);
}

engine::Task TrucoController::MoveCardsToTrash(bool handOver) {
  if (!listCardsOnTableObjs.empty()) PlaySound(GameSounds::cardSliding);
  co_await engine::WaitForSeconds(0.5);
  for (auto& picture : listCardsOnTableObjs)
    if (picture) StartTask(MoveTrash(picture));
  co_await engine::WaitForSeconds(0.5);
  listCardsOnTableObjs.clear();
  shownTable_.clear();
  shownWinning_ = Card{};
  RemoveCardsTable();
  if (handOver) {
    PlaySound(GameSounds::cardSliding);
    for (PlayerBehaviour* seat : players)
      for (auto& picture : seat->listCardsOnHandObjs)
        if (picture) StartTask(MoveTrash(picture));
    co_await engine::WaitForSeconds(0.5);
    for (PlayerBehaviour* seat : players) {
      for (auto& picture : seat->listCardsOnHandObjs)
        if (auto* p = picture.get()) engine::Object::Destroy(p);
      seat->listCardsOnHandObjs.clear();
    }
  }
}

engine::Object* TrucoController::TableSlot(int idPlayer) const {
  if (desafiosController && idPlayer >= 1 && idPlayer <= int(desafiosController->cardsPositions.size()))
    return desafiosController->cardsPositions[idPlayer - 1];
  return scenarioController ? scenarioController->gameObject() : gameObject();
}

engine::Vec3 TrucoController::DeckPosition() const {
  if (scenarioController && scenarioController->cardStartPos)
    return scenarioController->cardStartPos->rectTransform().position();
  return {};
}

engine::Task TrucoController::MovePicture(engine::Ref<engine::Object> picture, engine::Vec3 target, float startTurn,
                                          float minTurn, float maxTurn) {
  if (auto* p = picture.get(); p && startTurn != 0) p->rectTransform().localEulerAngles.z = startTurn;
  if (fastMode) co_return;
  while (auto* p = picture.get()) {
    engine::Vec3 at = p->rectTransform().position();
    const float dx = target.x - at.x, dy = target.y - at.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d < kLandDistance) co_return;
    if (d <= kMoveStep)
      at = target;
    else
      at = {at.x + dx / d * kMoveStep, at.y + dy / d * kMoveStep, at.z};
    p->rectTransform().SetPosition(at);
    p->rectTransform().localEulerAngles.z += animationRandom().Range(minTurn, maxTurn);
    co_await engine::WaitForSeconds(0.01);
  }
}

engine::Task TrucoController::MoveToHand(engine::Ref<engine::Object> picture, PlayerBehaviour* seat) {
  engine::Object* hand = seat->rectCardsHand ? seat->rectCardsHand : seat->gameObject();
  co_await MovePicture(picture, hand->rectTransform().position(), 0, 4, 99);
  if (auto* p = picture.get()) {
    p->rectTransform().anchoredPosition = {0, 0};
    p->rectTransform().localEulerAngles = {};
  }
}

engine::Task TrucoController::MoveTrash(engine::Ref<engine::Object> picture) {
  co_await MovePicture(picture, DeckPosition(), 0, 4, 99);
  if (auto* p = picture.get()) engine::Object::Destroy(p);
}

void TrucoController::CheckCardColor() {
  if (!interfaceController) return;
  for (size_t i = 0; i < listCardsOnTableObjs.size() && i < shownTable_.size(); ++i) {
    engine::Object* o = listCardsOnTableObjs[i].get();
    if (!o) continue;
    auto* image = o->GetComponent<engine::Image>();
    if (!image) continue;
    if (shownTable_[i].value == shownWinning_.value) {
      image->color = shownWinning_.teamWinning == 0   ? interfaceController->clrYellow
                     : shownWinning_.teamWinning == 1 ? interfaceController->clrBlue
                                                      : interfaceController->clrRed;
    } else {
      image->color = interfaceController->clrWhite;
    }
  }
}

// --- clean-up ---------------------------------------------------------------

engine::Object* TrucoController::MakeCardPicture(engine::Object* parent, const std::string& name,
                                                 engine::SpritePtr face) {
  engine::Object* o = engine::Object::Create(name, parent);
  o->rectTransform().sizeDelta = {150, 230};
  o->AddComponent<engine::Image>()->sprite = std::move(face);
  return o;
}

void TrucoController::ClearCardsClass() {
  for (PlayerBehaviour* seat : players) {
    for (auto& picture : seat->listCardsOnHandObjs)
      if (auto* p = picture.get()) engine::Object::Destroy(p);
    seat->listCardsOnHandObjs.clear();
  }
}

void TrucoController::RemoveCardsOfPlayers() {
  for (auto& card : listCardsOnMyHand)
    if (auto* o = card.get()) engine::Object::Destroy(o);
  listCardsOnMyHand.clear();
  for (auto& pile : listDeckCardsObjs)
    if (auto* o = pile.get()) engine::Object::Destroy(o);
  listDeckCardsObjs.clear();
}

void TrucoController::RemoveCardsTable() {
  if (!scenarioController) return;
  for (engine::Object* place : scenarioController->canvasCardsOnTable) {
    for (engine::Object* child : place->children()) {
      if (child->IsDestroyed()) continue;
      Debug::Log("RemoveCardsTable card=" + child->name());
      engine::Object::Destroy(child);
    }
  }
}

}  // namespace truco
