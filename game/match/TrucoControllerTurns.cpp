// TrucoController: turns, cards against the trick, trick and hand end, scoring.
#include "game/match/TrucoController.h"

#include <cmath>
#include <string>

#include "game/match/ButtonsController.h"
#include "game/match/HandEndNotice.h"
#include "game/match/DesafiosController.h"
#include "game/match/InterfaceController.h"
#include "game/match/MatchObserver.h"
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

engine::TaskHandle TrucoController::StartJogarRodada(bool sync) { return StartTask(JogarRodada(sync)); }

engine::Task TrucoController::JogarRodada(bool sync) {
  (void)sync;  // aligns clients before the turn when online
  Debug::Log("JogarRodada jogadorDaVez=" + std::to_string(jogadorDaVez));
  PlayerBehaviour* seat = Seat(jogadorDaVez);
  HideIconTurn();
  co_await engine::WaitForSeconds(0.5);
  if (interfaceController) interfaceController->CheckPlayerCobrindo();
  if (rodada >= SeatCount()) {
    CheckVencedor();
    co_return;
  }
  if (seat && seat->playerTurn) seat->playerTurn->SetActive(true);
  if (jogadorDaVez == 1)
    JogaRodadaMyTurn();
  else
    JogaRodadaOtherTurn();
}

void TrucoController::JogaRodadaMyTurn() {
  // The run button exists only online, for the last seat of a third trick.
  if (interfaceController) interfaceController->btnCorrer->gameObject()->SetActive(false);
  playerJogou = false;
  if (PlayerBehaviour* local = Seat(1)) local->canDrop = true;
}

void TrucoController::JogaRodadaOtherTurn() {
  if (interfaceController) interfaceController->btnCorrer->gameObject()->SetActive(false);
  Debug::Log("offline mode calling bot");
  if (PlayerBehaviour* seat = Seat(jogadorDaVez)) seat->CallArtificalInteligence();
}

void TrucoController::ProximaRodada(bool sync) {
  rodada += 1;
  jogadorDaVez = jogadorDaVez >= SeatCount() ? 1 : jogadorDaVez + 1;
  PlayerBehaviour* seat = Seat(jogadorDaVez);
  Debug::Log("ProximaRodada rodada=" + std::to_string(rodada) + " jogadorDaVez=" + std::to_string(jogadorDaVez) +
             " player=" + (seat ? seat->internalName : std::string()));
  StartJogarRodada(sync);
}

void TrucoController::PlayCardIntoTrick(Card card, bool proximaRodada) {
  if (cardWinning.value < card.value) {
    cardWinning = card;
  } else if (cardWinning.value == card.value && card.teamWinning != cardWinning.teamWinning) {
    cardWinning.teamWinning = 0;
    Debug::Log("CallUseCard draw");
  } else {
    cobrirCarta = CanCobrir(card);
  }
  Debug::Log("CallUseCard winning card=" + cardWinning.GetCardStr() + " idPlayer=" +
             std::to_string(cardWinning.idPlayer));
  PlaySound(GameSounds::cardPlace);
  StartMoveToTarget(card.idPlayer, card, proximaRodada);
}

bool TrucoController::CanCobrir(const Card& card) {
  const int r = rulesRandom().Range(0, 2);
  if (observer()) observer()->OnDraw(card.idPlayer, "cover", r);
  const bool local = card.idPlayer == 1;
  bool cover = false;
  if (r == 1 || card.value > 8) {
    if (local) return cobrirCarta;
    if (FinishedTricks() >= 1) {
      if (card.teamWinning == 2 && !time02cobriu) {
        time02cobriu = true;
        cover = true;
      }
      if (card.teamWinning == 1 && !time01cobriu) {
        time01cobriu = true;
        cover = true;
      }
    }
  }
  if (r == 0 && card.value <= 8 && local) return cobrirCarta;
  if (IsOnline()) return cobrirCarta;
  return cover;
}

engine::TaskHandle TrucoController::StartMoveToTarget(int idPlayer, Card card, bool proximaRodada) {
  return StartTask(MoveToTarget(idPlayer, card, proximaRodada));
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

engine::Task TrucoController::MoveToTarget(int idPlayer, Card card, bool proximaRodada) {
  engine::Object* slot = TableSlot(idPlayer);
  const bool faceDown = cobrirCarta;
  cobrirCarta = false;
  if (observer()) observer()->OnPlay(handNumber_, FinishedTricks() + 1, idPlayer, card.GetCardStr(), faceDown);
  tableMemory.Played(card, faceDown);
  engine::Object* picture =
      MakeCardPicture(slot, card.GetCardStr(), faceDown ? nullptr : CardImage(card.Number, card.Suit));
  PlayerBehaviour* seat = Seat(idPlayer);
  if (seat) picture->rectTransform().SetPosition(seat->gameObject()->rectTransform().position());
  listCardsOnTableObjs.emplace_back(picture);
  listCardsOnTableCard.push_back(card);
  engine::Ref<engine::Object> ref(picture);
  const engine::Vec3 target = slot->rectTransform().position();
  co_await MovePicture(ref, target, 0, 10, 49);
  if (auto* p = ref.get()) p->rectTransform().SetPosition(target);
  CheckCardColor();
  if (proximaRodada) ProximaRodada(true);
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
  for (size_t i = 0; i < listCardsOnTableObjs.size() && i < listCardsOnTableCard.size(); ++i) {
    engine::Object* o = listCardsOnTableObjs[i].get();
    if (!o) continue;
    auto* image = o->GetComponent<engine::Image>();
    if (!image) continue;
    if (listCardsOnTableCard[i].value == cardWinning.value) {
      image->color = cardWinning.teamWinning == 0   ? interfaceController->clrYellow
                     : cardWinning.teamWinning == 1 ? interfaceController->clrBlue
                                                    : interfaceController->clrRed;
    } else {
      image->color = interfaceController->clrWhite;
    }
  }
}

void TrucoController::CheckVencedor() {
  vencedoresRodada.push_back(cardWinning.teamWinning);
  if (interfaceController) interfaceController->CheckPointsGame();
  if (observer())
    observer()->OnTrickEnd(handNumber_, FinishedTricks(), cardWinning.teamWinning,
                         cardWinning.teamWinning ? cardWinning.idPlayer : 0);
  if (cardWinning.teamWinning != 0) {
    PlayerBehaviour* winner = Seat(cardWinning.idPlayer);
    if (winner && winner->idTeam == 1) {
      Notify("Seu time venceu a rodada!");
      PlaySound(GameSounds::pointWin);
    } else {
      Notify("Time rival venceu a rodada!");
      PlaySound(GameSounds::pointLose);
    }
    jogadorDaVez = cardWinning.idPlayer;
  } else {
    Notify("Amarrou!");
    PlaySound(GameSounds::pointEmpate);
    jogadorDaVez = jogadorComecou + 1;
  }
  const HandDecision decision = DecideHand(vencedoresRodada);
  if (decision.winner >= 0) {
    timeVencedor = decision.winner;
    const HandEndNotice notice = HandEndNoticeFor(decision);
    Notify(std::string(notice.message));
    if (notice.hasSound) PlaySound(notice.sound);
  }
  Debug::Log("teamWon=" + std::to_string(timeVencedor));
  StartContinueGame(0);
}

engine::TaskHandle TrucoController::StartContinueGame(float delay) { return StartTask(ContinueGame(delay)); }

engine::Task TrucoController::ContinueGame(float delay) {
  Debug::Log("ContinueGame delay=" + std::to_string(delay));
  co_await engine::WaitForSeconds(delay);
  co_await MoveCardsToTrash();
  if (timeVencedor < 0) {
    rodada = 0;
    time01cobriu = time02cobriu = cobrirCarta = false;
    if (interfaceController) interfaceController->btnCobrir->gameObject()->SetActive(true);
    ResetCardWinning();
    ProcessBotsCards();
    Debug::Log("ContinueGame JogarRodada");
    StartJogarRodada(true);
  } else {
    Debug::Log("ContinueGame->AddPointsEndRound");
    AddPointsEndRound();
  }
}

engine::Task TrucoController::MoveCardsToTrash() {
  if (!listCardsOnTableObjs.empty()) PlaySound(GameSounds::cardSliding);
  co_await engine::WaitForSeconds(0.5);
  for (auto& picture : listCardsOnTableObjs)
    if (picture) StartTask(MoveTrash(picture));
  co_await engine::WaitForSeconds(0.5);
  listCardsOnTableObjs.clear();
  listCardsOnTableCard.clear();
  RemoveCardsTable();
  if (timeVencedor >= 0) {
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

void TrucoController::AddPointsEndRound() {
  if (timeVencedor == 2) time02Point += tentoPartida;
  else if (timeVencedor == 1) time01Point += tentoPartida;
  if (observer()) observer()->OnHandEnd(handNumber_, timeVencedor, tentoPartida, time01Point, time02Point);
  StartTask(StartNewGameSoon());
}

engine::Task TrucoController::StartNewGameSoon() {
  co_await engine::WaitForSeconds(1);
  StartNewGame(false);
}

void TrucoController::CheckFimJogo() {
  const int ended = GameWinner(time01Point, time02Point);
  if (ended) {
    vencedoresJogos.push_back(ended);
    if (observer()) observer()->OnGameEnd(int(vencedoresJogos.size()), ended, time01Point, time02Point);
  }
  const int w = CheckWinner();
  if (interfaceController) {
    interfaceController->txtTentoPartidaBlue->text = std::to_string(time01Point);
    interfaceController->txtTentoPartidaRed->text = std::to_string(time02Point);
  }
  if (w > 0) {
    matchOver_ = true;
    matchWinner_ = w;
    if (interfaceController) {
      interfaceController->panelEndGame->SetActive(true);
      if (settings().campanha != 0 || IsOnline())
        interfaceController->btnRevanche->gameObject()->SetActive(false);
    }
    if (context->rewards.matchFinished) context->rewards.matchFinished();
    if (w == 1)
      OnWin();
    else
      OnLose();
    if (observer()) {
      const int j = int(std::count(vencedoresJogos.begin(), vencedoresJogos.end(), 1));
      observer()->OnMatchEnd(w, j, int(vencedoresJogos.size()) - j);
    }
    return;
  }
  if (ended) {
    time01Point = 0;
    time02Point = 0;
    if (interfaceController) {
      interfaceController->txtTentoPartidaBlue->text = "0";
      interfaceController->txtTentoPartidaRed->text = "0";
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
  listCardsOnTableCard.clear();
  for (PlayerBehaviour* seat : players) {
    for (auto& picture : seat->listCardsOnHandObjs)
      if (auto* p = picture.get()) engine::Object::Destroy(p);
    seat->listCardsOnHandObjs.clear();
  }
}

void TrucoController::RemoveCardsOfPlayers() {
  for (PlayerBehaviour* seat : players) seat->pCards.clear();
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
