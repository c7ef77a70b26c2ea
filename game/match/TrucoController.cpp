#include "game/match/TrucoController.h"

#include <string>

#include "game/match/BalloonController.h"
#include "game/match/ButtonsController.h"
#include "game/match/CardSettings.h"
#include "game/match/rules/CardStrength.h"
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
#include "platform/engine/ui/LayoutElement.h"

namespace truco {

using engine::Debug;

namespace {

// Stand-in pictures when the screen supplies none (headless runs): named like
// the real ones, so every lookup behaves the same.
const std::vector<engine::SpritePtr>& PlaceholderCardPictures() {
  static const std::vector<engine::SpritePtr> pictures = [] {
    std::vector<engine::SpritePtr> out;
    for (int suit = 0; suit < 4; ++suit)
      for (int number : {1, 2, 3, 4, 8, 9, 10, 11, 12, 13})
        out.push_back(std::make_shared<engine::Sprite>(CardPictureName(number, suit), 1, 1));
    return out;
  }();
  return pictures;
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

PlayerBehaviour* TrucoController::Seat(int seatNumber) const {
  if (seatNumber < 1 || seatNumber > int(players.size())) return nullptr;
  return players[seatNumber - 1];
}

void TrucoController::PlaySound(GameSounds sound) {
  if (interfaceController) interfaceController->PlaySound(sound);
}

void TrucoController::Notify(const std::string& message) {
  if (interfaceController) interfaceController->SendMessageNotification(message);
}

void TrucoController::Awake() {
  rulesRandom().Seed(rulesSeed ? *rulesSeed : engine::Engine::Current().random().NextU64());
  if (cardsImgs.empty()) cardsImgs = PlaceholderCardPictures();
  for (const auto& sprite : cardsImgs)
    if (sprite) cardsImgsDic[Lower(sprite->name())] = sprite;
}

void TrucoController::Start() { StartTask(MatchStart()); }

engine::Task TrucoController::MatchStart() {
  co_await engine::WaitForSeconds(0.1);
  co_await engine::WaitUntil([this] { return !players.empty(); });
  if (std::string problem = settings().Validate(); !problem.empty()) {
    Debug::LogError("Match not started: " + problem);
    co_return;
  }
  StartNewGame(true);
}

void TrucoController::StartNewGame(bool isFirst) {
  if (!isFirst && timeVencedor == -1) {
    Debug::LogError("StartNewGame duplicate?");
    return;
  }
  Debug::Log("StartNewGame reseting stats");
  CheckFimJogo();
  if (CheckWinner() > 0) {
    Debug::Log("StartNewGame winner canceling new game");
    return;
  }
  ClearCardsClass();
  ResetCardWinning();
  vencedoresRodada.clear();
  tentoPartida = BaseHandValue(settings().modalidade);
  trucoId = 0;
  trucoTeam = 0;
  if (interfaceController) interfaceController->btnCobrir->gameObject()->SetActive(false);
  rodada = 0;
  timeVencedor = -1;
  if (interfaceController) interfaceController->CheckPointsGame();
  RemoveCardsOfPlayers();
  RemoveCardsTable();
  if (interfaceController) interfaceController->CheckPlayerTruco();

  Deck& deck = cardDeck();
  deck.RemountDeck(settings().modalidade);
  std::vector<int> ordering = deck.GenerateShuffle(rulesRandom());
  if (!forcedOrderings.empty()) {
    ordering = std::move(forcedOrderings.front());
    forcedOrderings.erase(forcedOrderings.begin());
  }
  handNumber_++;
  DistribuirCartas(ordering);
}

void TrucoController::DistribuirCartas(const std::vector<int>& deck) {
  canStartGame = false;
  playerCobrindo = false;
  lastUsedDeckOrdering = deck;
  cardDeck().SetDeckOrdering(deck);
  AddCardsOnTable();
  StartTask(AddCardsToPlayers());
}

void TrucoController::AddCardsOnTable() {
  engine::Object* pile = scenarioController ? scenarioController->canvasCardsOnTableTransform : nullptr;
  if (!pile) return;
  for (int i = 0; i < qntCardsOnTable; ++i)
    listDeckCardsObjs.emplace_back(MakeCardPicture(pile, "DeckCard", nullptr));
}

engine::Task TrucoController::AddCardsToPlayers() {
  Deck& deck = cardDeck();
  manilhaGame = deck.GoFish();
  const int seats = SeatCount();
  for (int pass = 0; pass < 3; ++pass) {
    for (int p = 0; p < seats; ++p) {
      co_await engine::WaitForSeconds(0.1);
      PlayerBehaviour* seat = players[p];
      PlaySound(GameSounds::cardPlace);
      engine::Object* hand = seat->rectCardsHand ? seat->rectCardsHand : seat->gameObject();
      engine::Object* picture = MakeCardPicture(hand, "HandCard", nullptr);
      picture->rectTransform().SetPosition(DeckPosition());
      picture->rectTransform().localEulerAngles.z = animationRandom().Range(8.f, 14.f);
      seat->listCardsOnHandObjs.emplace_back(picture);
      StartTask(MoveToHand(picture, seat));
      Card card = deck.GoFish();
      card.idCard = pass;
      card.idPlayer = seat->idPlayer;
      card.teamWinning = seat->idPlayer % 2 == 1 ? 1 : 2;
      card.value = CheckManilha(card);
      seat->pCards.push_back(card);
    }
  }
  CreateLocalHandCards();
  MatchObserver::Deal dealEvent;
  dealEvent.hand = handNumber_;
  dealEvent.vira = manilhaGame.GetCardStr();
  // The ordering as far as the deck goes (a forced one may be longer).
  dealEvent.ordering.assign(lastUsedDeckOrdering.begin(),
                            lastUsedDeckOrdering.begin() +
                                std::min(lastUsedDeckOrdering.size(), size_t(settings().Config().DeckSize())));
  for (int i = 0; i < seats; ++i) {
    PlayerBehaviour* seat = players[i];
    seat->UpdateManilhaFlags();
    Debug::Log("AddCardsToPlayers player=" + seat->internalName + " localindex=" + std::to_string(i) +
               " cards=" + seat->GetCardsStr());
    dealEvent.cards.push_back(seat->GetCards());
  }
  if (observer()) observer()->OnDeal(dealEvent);
  tableMemory.Dealt(handNumber_);
  if (!IsOnline() && seats > 2)
    for (PlayerBehaviour* seat : players)
      if (seat->idPlayer != 1 && seat->idTeam == 1) seat->StartCheckSinal();
  co_await engine::WaitForSeconds(0.2);
  if (settings().modalidade != MINEIRO && scenarioController) {
    PlaySound(GameSounds::cardPlace);
    listDeckCardsObjs.emplace_back(MakeCardPicture(scenarioController->canvasManilhaOnTable, "Vira",
                                                   CardImage(manilhaGame.Number, manilhaGame.Suit)));
  }
  if (Check11Phase()) co_return;
  StartGame();
}

void TrucoController::CreateLocalHandCards() {
  PlayerBehaviour* local = Seat(1);
  if (!local || !interfaceController) return;
  for (size_t i = 0; i < local->pCards.size(); ++i) {
    const Card& dealt = local->pCards[i];
    engine::Object* o = MakeCardPicture(interfaceController->canvasPlayerHand, "CardSettings",
                                        CardImage(dealt.Number, dealt.Suit));
    auto* layout = o->AddComponent<engine::LayoutElement>();
    layout->preferredWidth = 300;
    layout->preferredHeight = 500;
    auto* settings = o->AddComponent<CardSettings>();
    settings->imgCard = o->GetComponent<engine::Image>();
    settings->card = dealt;
    settings->card.value = CheckManilha(dealt);
    settings->card.idCard = int(i);
    settings->card.teamWinning = 1;
    settings->trucoController = this;
    settings->interfaceController = interfaceController;
    listCardsOnMyHand.emplace_back(o);
  }
}

void TrucoController::StartGame() {
  ResetCardWinning();
  canStartGame = true;
  playerJogou = true;
  jogadorComecou = jogadorComecou >= SeatCount() - 1 ? 0 : jogadorComecou + 1;
  jogadorDaVez = jogadorComecou + 1;
  ProcessBotsCards();
  Debug::Log("StartGame jogadorComecou=" + std::to_string(jogadorComecou) +
             " jogadorDaVez=" + std::to_string(jogadorDaVez));
  StartJogarRodada(true);
}

void TrucoController::ResetCardWinning() { cardWinning = Card{}; cardWinning.value = 0; }

int TrucoController::CheckManilha(const Card& newCard) const {
  return CardStrength(newCard, manilhaGame, settings().modalidade);
}

engine::SpritePtr TrucoController::CardImage(int number, int suit) {
  const std::string key = CardPictureName(number, suit);
  if (auto it = cardsImgsDic.find(key); it != cardsImgsDic.end()) {
    newCardSprite = it->second;
    return newCardSprite;
  }
  Debug::Log("card: " + key);
  return newCardSprite;
}

int TrucoController::CheckWinner() const {
  return MatchWinner(vencedoresJogos, settings().melhorDe);
}

void TrucoController::HideIconTurn() {
  for (PlayerBehaviour* seat : players)
    if (seat->playerTurn) seat->playerTurn->SetActive(false);
}

BotLevel TrucoController::OfflineBotLevel() const {
  return !IsOnline() && settings().campanha == 0 ? BotLevelOf(settings().dificuldade) : NORMAL;
}

}  // namespace truco
