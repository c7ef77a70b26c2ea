#include "game/match/TrucoController.h"

#include <string>

#include "game/match/BalloonController.h"
#include "game/match/BotSeatSource.h"
#include "game/match/ButtonsController.h"
#include "game/match/CardSettings.h"
#include "game/match/DesafiosController.h"
#include "game/match/InterfaceController.h"
#include "game/match/MatchObserver.h"
#include "game/match/MatchObserverSink.h"
#include "game/audio/GameSounds.h"
#include "game/match/rules/MatchRules.h"
#include "game/match/rules/OfflineTable.h"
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

const char* KindName(TrucoAction::Kind kind) {
  switch (kind) {
    case TrucoAction::Deal: return "deal";
    case TrucoAction::PlayCard: return "play";
    case TrucoAction::CallTruco: return "call";
    case TrucoAction::ProposeTruco: return "propose";
    case TrucoAction::AnswerProposal: return "answer-proposal";
    case TrucoAction::AnswerTruco: return "answer";
    case TrucoAction::DecideSpecialHand: return "special-hand";
    case TrucoAction::Signal: return "signal";
  }
  return "?";
}

// More answers of the same call or special hand are still to come, or the
// action changed nothing (a signal): the same decision point goes on.
bool DecisionGoesOn(const TrucoAction& a, const TrucoEvents& events) {
  if (a.kind == TrucoAction::Signal) return true;
  if (a.kind == TrucoAction::AnswerTruco) return events.count == 0;
  if (a.kind == TrucoAction::DecideSpecialHand) {
    for (const TrucoEvent& e : events)
      if (e.kind == TrucoEvent::SpecialResult) return false;
    return true;
  }
  return false;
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
  rulesSource_.emplace(rulesRandom());
  botSource_ = std::make_unique<BotSeatSource>();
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
  state_ = TrucoState(settings().Config());
  StartNewGame(true);
}

// --- seats and actions ------------------------------------------------------------

void TrucoController::SetSeatSource(int seat, SeatSource* source) {
  if (seat >= 1 && seat <= kMaxSeats) sources_[seat] = source;
}

SeatSource& TrucoController::SourceOf(int seat) {
  if (seat >= 1 && seat <= kMaxSeats && sources_[seat]) return *sources_[seat];
  if (seat == 1) return localSource_;
  return *botSource_;
}

bool TrucoController::Awaits(int seat) const {
  return awaiting_ && seat >= 1 && !state_.LegalActions(seat).empty();
}

void TrucoController::PromptSeats() {
  const long prompt = ++promptId_;
  awaiting_ = true;
  for (int seat = 1; seat <= state_.SeatCount(); ++seat) {
    // A source that answers at once may move the match on: the others then wait for their next prompt.
    if (promptId_ != prompt) return;
    if (!state_.LegalActions(seat).empty()) SourceOf(seat).Prompt(*this, seat, prompt);
  }
}

bool TrucoController::Submit(const TrucoAction& asked) {
  TrucoAction action = asked;
  // The controls never offer a raise past twelve, but one may still arrive
  // (a network command): it stands as the accept it holds, instead of
  // leaving the table waiting for ever.
  if (action.kind == TrucoAction::AnswerTruco && action.answer == 2 && state_.trucoId >= 3) {
    Debug::Log("Error: cant rise anymore");
    action.answer = 1;
  }
  if (!awaiting_ || action.kind == TrucoAction::Deal || !state_.IsLegal(action)) {
    Debug::Log(std::string("action refused: ") + KindName(action.kind) + " seat=" + std::to_string(action.seat) +
               (awaiting_ ? " not allowed now" : " the table is not waiting"));
    return false;
  }
  const int levelBefore = state_.trucoId;
  TrucoEvents events = state_.Apply(action, *rulesSource_);
  if (!events.ok()) {
    Debug::LogError(std::string("action refused by the rules: ") + events.error);
    return false;
  }
  TellObserver(events);
  tableMemory.Observe(events);
  if (onLocalAction && SourceOf(action.seat).IsLocal()) onLocalAction(action);
  ShowAction(action, events, levelBefore);
  if (DecisionGoesOn(action, events)) return true;
  awaiting_ = false;
  StartTask(Present(action, events));
  return true;
}

void TrucoController::TellObserver(const TrucoEvents& events) {
  if (!observer()) return;
  MatchObserverSink sink(*observer());
  for (const TrucoEvent& e : events) sink.OnEvent(e, state_);
}

// --- the deal -------------------------------------------------------------------------

void TrucoController::StartNewGame(bool isFirst) {
  if (!isFirst && state_.CurrentSeat() != kChanceSeat) {
    Debug::LogError("StartNewGame duplicate?");
    return;
  }
  Debug::Log("StartNewGame reseting stats");
  ClearCardsClass();
  shownWinning_ = Card{};
  shownTable_.clear();
  if (interfaceController) interfaceController->btnCobrir->gameObject()->SetActive(false);
  RemoveCardsOfPlayers();
  RemoveCardsTable();
  DeckOrdering ordering = OfflineTable::Shuffle(state_.config.DeckSize(), *rulesSource_);
  if (!forcedOrderings.empty()) {
    // The ordering as far as the deck goes (a forced one may be longer).
    const std::vector<int>& forced = forcedOrderings.front();
    for (int i = 0; i < ordering.size && i < int(forced.size()); ++i) ordering.order[i] = std::uint8_t(forced[i]);
    forcedOrderings.erase(forcedOrderings.begin());
  }
  TrucoEvents events = state_.Apply(TrucoAction::MakeDeal(ordering), *rulesSource_);
  if (!events.ok()) {
    Debug::LogError(std::string("deal refused: ") + events.error);
    return;
  }
  TellObserver(events);
  tableMemory.Observe(events);
  if (interfaceController) {
    interfaceController->CheckPointsGame();
    UpdateTrucoText();
  }
  StartTask(DealHand());
}

void TrucoController::AddCardsOnTable() {
  engine::Object* pile = scenarioController ? scenarioController->canvasCardsOnTableTransform : nullptr;
  if (!pile) return;
  for (int i = 0; i < qntCardsOnTable; ++i)
    listDeckCardsObjs.emplace_back(MakeCardPicture(pile, "DeckCard", nullptr));
}

engine::Task TrucoController::DealHand() {
  AddCardsOnTable();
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
    }
  }
  CreateLocalHandCards();
  for (int i = 0; i < seats; ++i)
    Debug::Log("AddCardsToPlayers player=" + players[i]->internalName + " localindex=" + std::to_string(i) +
               " cards=" + players[i]->GetCardsStr());
  if (!IsOnline() && seats > 2)
    for (PlayerBehaviour* seat : players)
      if (seat->idPlayer != 1 && seat->idTeam == 1) seat->StartCheckSinal();
  co_await engine::WaitForSeconds(0.2);
  const Card& vira = state_.manilhaGame;
  if (settings().modalidade != MINEIRO && scenarioController) {
    PlaySound(GameSounds::cardPlace);
    listDeckCardsObjs.emplace_back(
        MakeCardPicture(scenarioController->canvasManilhaOnTable, "Vira", CardImage(vira.Number, vira.Suit)));
  }
  const int modalidade = settings().modalidade;
  const bool atThreshold = MeetsSpecialHandThreshold(state_.time01Point, modalidade) ||
                           MeetsSpecialHandThreshold(state_.time02Point, modalidade);
  if (interfaceController) interfaceController->SetTextTrucar(atThreshold ? "---" : "Trucar");
  // Told by the state, not the deal's events: the debug overlay's scores may
  // turn the hand into the special hand while it is dealt.
  if (state_.phase == TrucoPhase::SpecialHand) {
    ShowSpecialHandOffer(state_.teamOnze);
    co_return;
  }
  Debug::Log("StartGame jogadorComecou=" + std::to_string(state_.jogadorComecou) +
             " jogadorDaVez=" + std::to_string(state_.jogadorDaVez));
  co_await TurnAfterWait();
}

void TrucoController::CreateLocalHandCards() {
  if (!Seat(1) || !interfaceController) return;
  const TrucoSeat& local = state_.seats[0];
  for (int i = 0; i < local.cardCount; ++i) {
    const Card& dealt = local.pCards[i];
    engine::Object* o = MakeCardPicture(interfaceController->canvasPlayerHand, "CardSettings",
                                        CardImage(dealt.Number, dealt.Suit));
    auto* layout = o->AddComponent<engine::LayoutElement>();
    layout->preferredWidth = 300;
    layout->preferredHeight = 500;
    auto* settings = o->AddComponent<CardSettings>();
    settings->imgCard = o->GetComponent<engine::Image>();
    settings->card = dealt;
    settings->trucoController = this;
    settings->interfaceController = interfaceController;
    listCardsOnMyHand.emplace_back(o);
  }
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

void TrucoController::HideIconTurn() {
  for (PlayerBehaviour* seat : players)
    if (seat->playerTurn) seat->playerTurn->SetActive(false);
}

BotLevel TrucoController::OfflineBotLevel() const {
  return !IsOnline() && settings().campanha == 0 ? BotLevelOf(settings().dificuldade) : NORMAL;
}

}  // namespace truco
