#include "game/match/TrucoController.h"

#include <string>

#include "game/match/BotSeatSource.h"
#include "game/match/MatchObserver.h"
#include "game/match/MatchObserverSink.h"
#include "game/match/rules/MatchRules.h"
#include "game/match/rules/OfflineTable.h"
#include "game/match/PlayerBehaviour.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"

namespace truco {

using engine::Debug;

namespace {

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

MatchPresenter& TrucoController::view() {
  static MatchPresenter nothing;
  return presenter ? *presenter : nothing;
}

void TrucoController::Awake() {
  SeedRules(context->rulesSeed ? *context->rulesSeed : engine::Engine::Current().random().NextU64());
  rulesSource_.emplace(rulesRandom());
  botSource_ = std::make_unique<BotSeatSource>();
}

void TrucoController::SeedRules(std::uint64_t seed) {
  context->rulesSeed = seed;
  rulesRandom().Seed(seed);
}

void TrucoController::Start() { StartTask(MatchStart()); }

engine::Task TrucoController::MatchStart() {
  co_await engine::WaitForSeconds(0.1);
  co_await engine::WaitUntil([this] { return !players.empty(); });
  if (std::string problem = settings().Validate(); !problem.empty()) {
    Debug::LogError("Match not started: " + problem);
    co_return;
  }
  state_ = TrucoState(context->config ? *context->config : settings().Config());
  if (context->startState && context->startState->handNumber > 0) {
    // Under way: the hand as it stands is dealt on the table, then its seats are asked.
    state_ = *context->startState;
    if (state_.IsOver()) {
      EndMatch();
      co_return;
    }
    if (state_.CurrentSeat() != kChanceSeat) {
      co_await view().ShowDeal();
      view().ShowScore();
    }
  }
  StartNewGame(true);
}

// --- seats and actions ------------------------------------------------------------

void TrucoController::SetSeatSource(int seat, SeatSource* source) {
  if (seat >= kChanceSeat && seat <= kMaxSeats) sources_[seat] = source;
}

SeatSource& TrucoController::SourceOf(int seat) {
  if (seat >= kChanceSeat && seat <= kMaxSeats && sources_[seat]) return *sources_[seat];
  if (seat == kChanceSeat) return dealer_;
  if (seat == 1) return localSource_;
  return *botSource_;
}

bool TrucoController::Awaits(int seat) const {
  if (seat == kChanceSeat) return awaiting_ && state_.CurrentSeat() == kChanceSeat;
  if (localHanded_ && seat == LocalSeat()) return false;
  return awaiting_ && seat >= 1 && !state_.LegalActions(seat).empty();
}

int TrucoController::LocalSeat() const {
  for (int seat = 1; seat <= kMaxSeats; ++seat)
    if (sources_[seat] ? sources_[seat]->IsLocal() : seat == 1) return seat;
  return 1;
}

void TrucoController::PromptSeats() {
  const long prompt = ++promptId_;
  awaiting_ = true;
  if (state_.CurrentSeat() == kChanceSeat) {
    SourceOf(kChanceSeat).Prompt(*this, kChanceSeat, prompt);
    return;
  }
  for (int seat = 1; seat <= state_.SeatCount(); ++seat) {
    // A source that answers at once may move the match on: the others then wait for their next prompt.
    if (promptId_ != prompt) return;
    if (!state_.LegalActions(seat).empty()) SourceOf(seat).Prompt(*this, seat, prompt);
  }
}

bool TrucoController::Submit(const TrucoAction& asked) { return Accept(asked, *rulesSource_, false); }

bool TrucoController::SubmitDrawn(const TrucoAction& action, RandomSource& draws) {
  return Accept(action, draws, true);
}

bool TrucoController::Accept(const TrucoAction& asked, RandomSource& draws, bool decided) {
  TrucoAction action = asked;
  // The controls never offer a raise past twelve, but one may still arrive
  // (a network command): it stands as the accept it holds, instead of
  // leaving the table waiting for ever.
  if (action.kind == TrucoAction::AnswerTruco && action.answer == 2 && state_.trucoId >= 3) {
    Debug::Log("Error: cant rise anymore");
    action.answer = 1;
  }
  if (!awaiting_ || !state_.IsLegal(action)) {
    Debug::Log(std::string("action refused: ") + KindName(action.kind) + " seat=" + std::to_string(action.seat) +
               (awaiting_ ? " not allowed now" : " the table is not waiting"));
    return false;
  }
  if (!decided && localDecider && SourceOf(action.seat).IsLocal()) {
    if (localHanded_ || !localDecider(action)) return false;
    localHanded_ = true;
    return true;
  }
  const int levelBefore = state_.trucoId;
  TrucoEvents events = state_.Apply(action, draws);
  if (!events.ok()) {
    Debug::LogError(std::string("action refused by the rules: ") + events.error);
    return false;
  }
  if (action.seat == LocalSeat()) localHanded_ = false;
  TellObserver(events);
  tableMemory.Observe(events);
  if (onLocalAction && SourceOf(action.seat).IsLocal()) onLocalAction(action);
  view().ShowAction(action, events, levelBefore);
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
  PromptSeats();
}

TrucoAction TrucoController::ShuffledDeal() {
  DeckOrdering ordering = OfflineTable::Shuffle(state_.config.DeckSize(), *rulesSource_);
  if (!forcedOrderings.empty()) {
    // The ordering as far as the deck goes (a forced one may be longer).
    const std::vector<int>& forced = forcedOrderings.front();
    for (int i = 0; i < ordering.size && i < int(forced.size()); ++i) ordering.order[i] = std::uint8_t(forced[i]);
    forcedOrderings.erase(forcedOrderings.begin());
  }
  return TrucoAction::MakeDeal(ordering);
}

engine::Task TrucoController::DealHand() {
  co_await view().ShowDeal();
  // Told by the state, not the deal's events: the debug overlay's scores may
  // turn the hand into the special hand while it is dealt.
  if (state_.phase == TrucoPhase::SpecialHand) {
    view().ShowSpecialHandOffer(state_.teamOnze);
    Debug::Log("WaitingMaoOnze");
    PromptSeats();
    co_return;
  }
  Debug::Log("StartGame jogadorComecou=" + std::to_string(state_.jogadorComecou) +
             " jogadorDaVez=" + std::to_string(state_.jogadorDaVez));
  co_await TurnAfterWait();
}

BotLevel TrucoController::OfflineBotLevel() const {
  return !IsOnline() && settings().campanha == 0 ? BotLevelOf(settings().dificuldade) : NORMAL;
}

}  // namespace truco
