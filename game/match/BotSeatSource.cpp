/*
 * Answers the controller's prompts for a bot seat with one submitted action. Prompt settles when
 * the bot acts and Decide what it does: the seat's script goes first, then the search at DIFICIL,
 * then the rule bots, with a turn rule of their own at FACIL. Scripted and Search return false to
 * pass the choice on. Seeds and draws come from the controller's rulesRandom, so one draw more or
 * less shifts those that follow.
 */
#include "game/match/BotSeatSource.h"

#include <string>

#include "game/match/EasyBotRules.h"
#include "game/match/EngineRandomSource.h"
#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "game/match/rules/SeatChoices.h"
#include "game/match/search/SearchBot.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/FrameTasks.h"

namespace truco {

using engine::Debug;

void BotSeatSource::Prompt(TrucoController& controller, int seat, long prompt) {
  TrucoController* tc = &controller;
  auto act = [tc, seat, prompt] {
    // A delayed answer may come due after the table has moved on. The prompt number and Awaits are
    // checked at that moment, so an outdated answer is dropped instead of being submitted to a
    // later prompt.
    if (tc->PromptId() != prompt || !tc->Awaits(seat)) return;
    tc->Submit(Decide(*tc, seat));
  };
  PlayerBehaviour* p = controller.Seat(seat);
  // A seat without a PlayerBehaviour has nothing to hang the delay on, so it also acts at once.
  if (controller.state().phase == TrucoPhase::Play || !p) {
    act();
    return;
  }
  engine::ExecuteIn(p, kAnswerDelay, act);
}

TrucoAction BotSeatSource::Decide(TrucoController& tc, int seat) {
  PlayerBehaviour* p = tc.Seat(seat);
  TrucoAction a;
  if (p && Scripted(tc, *p, seat, a)) return a;
  const TrucoSeatView view = tc.state().MakeSeatView(seat);
  if (p && view.phase == TrucoPhase::Play)
    Debug::Log("CallArtificalInteligence player=" + p->internalName + " cards=" + p->GetCardsStr());
  const BotLevel level = tc.OfflineBotLevel();
  // When PartnerRule applies, the search is skipped and SeatChoices::Bot decides, as it does when
  // the search returns false.
  if (level == DIFICIL && !SeatChoices::PartnerRule(view) && p && Search(tc, *p, seat, a)) return a;
  EngineRandomSource random(tc.rulesRandom());
  TrucoEvents draws;
  if (level == FACIL) {
    // The rule holds tc by reference and is passed by address, so both must outlive the call to
    // Bot. It takes one number from rulesRandom each time it runs.
    const SeatChoices::TurnRule easy = [&tc](const BotView& v) {
      return EasyBotRules::DecideTurn(v, tc.rulesRandom().NextU32());
    };
    a = SeatChoices::Bot(view, random, &draws, &easy);
  } else {
    a = SeatChoices::Bot(view, random, &draws);
  }
  tc.TellObserver(draws);
  if (p && a.kind == TrucoAction::AnswerTruco)
    Debug::Log("bot answer truco=" + std::to_string(a.answer) + " player=" + p->internalName);
  return a;
}

bool BotSeatSource::Scripted(TrucoController& tc, PlayerBehaviour& p, int seat, TrucoAction& out) {
  const TrucoState& s = tc.state();
  if (s.phase == TrucoPhase::Play && !p.scriptedPlays.empty()) {
    // Copied, not referenced, because pop_front destroys the entry. The entry is used up even when
    // its card turns out not to be in the hand, and the bot then chooses for itself.
    const std::string next = p.scriptedPlays.front();
    p.scriptedPlays.pop_front();
    if (next == "TRUCO") {
      // A partner of the person may only propose the call, and the person accepts or refuses it;
      // other seats call directly.
      out = TrucoAction::Make(s.IsHumanPartner(seat) ? TrucoAction::ProposeTruco : TrucoAction::CallTruco, seat);
      return true;
    }
    const TrucoSeat& hand = s.seats[seat - 1];
    for (int k = 0; k < hand.cardCount; ++k) {
      if (hand.pCards[k].GetCardStr() != next) continue;
      out = TrucoAction::Make(TrucoAction::PlayCard, seat, hand.pCards[k].idCard);
      return true;
    }
    Debug::LogError("scripted card not in hand: " + next + " player=" + p.internalName);
    return false;
  }
  // The person's partners leave the answer to the person, script or not.
  if (s.phase == TrucoPhase::TrucoAnswer && TrucoState::TeamOf(seat) == 2 && !p.scriptedAnswers.empty()) {
    out = TrucoAction::Make(TrucoAction::AnswerTruco, seat, p.scriptedAnswers.front());
    p.scriptedAnswers.pop_front();
    return true;
  }
  return false;
}

// The difficult level: the search decides from this seat's view of the
// table. False when the table and its memory disagree (then the rules decide).
bool BotSeatSource::Search(TrucoController& tc, PlayerBehaviour& p, int seat, TrucoAction& out) {
  // The other members of the team who have not answered yet count as having
  // answered (run, or play the special hand), so the seat to act is `seat`.
  TrucoState state = tc.state();
  // Works on a copy, so the answers filled in here never reach the real table. Only missing ones
  // (below 0) are filled: a partner who already accepted keeps that 1.
  for (int s = 1; s <= state.SeatCount(); ++s) {
    if (s == seat || TrucoState::TeamOf(s) != TrucoState::TeamOf(seat)) continue;
    TrucoSeat& other = state.seats[s - 1];
    if (state.phase == TrucoPhase::TrucoAnswer && other.pedidoTruco < 0) other.pedidoTruco = 0;
    if (state.phase == TrucoPhase::SpecialHand && other.decide11Hand < 0) other.decide11Hand = 1;
  }
  if (state.CurrentSeat() != seat || !tc.tableMemory.Matches(state) || state.LegalActions(seat).empty()) {
    Debug::LogError("search bot: the table and its memory disagree, the rules decide player=" + p.internalName);
    return false;
  }
  // Created at the first search and kept on the player, so the seed is drawn once per player and
  // not at each decision.
  if (!p.searchBot) {
    SearchBotOptions o;
    o.seed = tc.rulesRandom().NextU64();
    p.searchBot = std::make_shared<SearchBot>(o);
  }
  out = p.searchBot->Decide(state, tc.tableMemory, seat);
  return true;
}

}  // namespace truco
