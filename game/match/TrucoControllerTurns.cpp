// TrucoController: what follows each action over time: the presenter shows
// it, the controller waits, then prompts the next seat or deals.
#include "game/match/TrucoController.h"

#include <algorithm>
#include <string>

#include "platform/engine/core/Debug.h"

namespace truco {

using engine::Debug;

namespace {

// The first event of that kind, or null if the action caused none. The pointer leads into
// `events`, so it lasts only as long as that list.
const TrucoEvent* Find(const TrucoEvents& events, TrucoEvent::Kind kind) {
  for (const TrucoEvent& e : events)
    if (e.kind == kind) return &e;
  return nullptr;
}

}  // namespace

// Both parameters are taken by value because the task outlives Accept, whose locals they were; the
// event pointers below stay good across every wait. Accept has cleared awaiting_, so actions are
// refused until a path here reaches PromptSeats. A path that ends in EndMatch prompts nobody.
engine::Task TrucoController::Present(TrucoAction action, TrucoEvents events) {
  const TrucoEvent* hand = Find(events, TrucoEvent::HandEnded);
  switch (action.kind) {
    case TrucoAction::Deal:
      view().ClearForDeal();
      co_await DealHand();
      co_return;
    case TrucoAction::PlayCard: {
      if (const TrucoEvent* played = Find(events, TrucoEvent::Played)) co_await view().ShowPlay(*played);
      if (forcedWinner_ && action.seat == 1) {
        // The debug overlay's forced result ends the match on this card.
        TrucoState& s = state_;
        // The clamp bounds the loop below: a melhorDe of 3 records three games, all won by the
        // forced team.
        s.jogosCount = std::int8_t(std::clamp(settings().melhorDe, 1, 5));
        for (int i = 0; i < s.jogosCount; ++i) s.vencedoresJogos[i] = std::int8_t(forcedWinner_);
        s.matchWinner = forcedWinner_;
        s.phase = TrucoPhase::MatchOver;
        co_await view().ClearTable(true);
        EndMatch();
        co_return;
      }
      const TrucoEvent* trick = Find(events, TrucoEvent::TrickEnded);
      if (!trick) {
        co_await TurnAfterWait();
        co_return;
      }
      view().HideTurns();
      co_await engine::WaitForSeconds(0.5);
      view().ShowCovering();
      view().ShowTrickEnd(*trick, hand);
      Debug::Log("teamWon=" + std::to_string(state_.timeVencedor));
      co_await view().ClearTable(hand != nullptr);
      if (hand) {
        // The table was cleared just above, so HandOver neither clears it again nor uses the
        // delay.
        co_await HandOver(false, 0);
        co_return;
      }
      view().ShowNextTrick();
      Debug::Log("ContinueGame JogarRodada");
      co_await TurnAfterWait();
      co_return;
    }
    case TrucoAction::CallTruco:
      view().ShowTrucoWait();
      PromptSeats();
      co_return;
    case TrucoAction::AnswerProposal:
      if (action.answer == 1) view().ShowTrucoWait();
      PromptSeats();
      co_return;
    case TrucoAction::AnswerTruco: {
      view().HideTrucoWait();
      const TrucoEvent* answered = Find(events, TrucoEvent::TrucoAnswered);
      if (answered) view().ShowAnswerResolved(*answered);
      if (hand) {
        // The hand ended on an answer, with cards possibly still lying there: HandOver waits one
        // second, clears them, then waits its own second.
        co_await HandOver(true, 1);
      } else if (answered && answered->answer == 2) {
        // Answer 2 is a raise, which needs an answer in turn, so the notice hidden above comes
        // back.
        view().ShowTrucoWait();
        PromptSeats();
      } else if (state_.jogadorDaVez != 1) {
        co_await TurnAfterWait();
      } else {
        // Seat 1 is prompted at once, without the half-second pause and renewed turn mark of
        // TurnAfterWait.
        PromptSeats();
      }
      co_return;
    }
    case TrucoAction::DecideSpecialHand: {
      // The decisions are looked at every half second.
      co_await engine::WaitForSeconds(0.5);
      const TrucoEvent* result = Find(events, TrucoEvent::SpecialResult);
      Debug::Log(std::string("answers11Hand=") + (result && result->play ? "true" : "false"));
      view().HideSpecialHand();
      if (hand) {
        view().CloseBalloons(0);
        co_await HandOver(false, 0);
        co_return;
      }
      Debug::Log("StartGame jogadorComecou=" + std::to_string(state_.jogadorComecou) +
                 " jogadorDaVez=" + std::to_string(state_.jogadorDaVez));
      co_await TurnAfterWait();
      co_return;
    }
    default:
      // A proposal lands here; signals don't, since Accept returns before starting this task for
      // them.
      PromptSeats();
      co_return;
  }
}

engine::Task TrucoController::TurnAfterWait() {
  Debug::Log("JogarRodada jogadorDaVez=" + std::to_string(state_.jogadorDaVez));
  view().HideTurns();
  co_await engine::WaitForSeconds(0.5);
  view().ShowTurn(state_.jogadorDaVez);
  // Prompting comes last because a source may answer inside the call; the turn mark must already
  // be shown by then.
  PromptSeats();
}

// `delay` counts only when the table is cleared first.
engine::Task TrucoController::HandOver(bool clearTableFirst, float delay) {
  if (clearTableFirst) {
    Debug::Log("ContinueGame delay=" + std::to_string(delay));
    co_await engine::WaitForSeconds(delay);
    co_await view().ClearTable(true);
  }
  Debug::Log("ContinueGame->AddPointsEndRound");
  co_await engine::WaitForSeconds(1);
  if (state_.IsOver()) {
    EndMatch();
    co_return;
  }
  // StartNewGame refuses unless the state already waits for a deal, so the rules must have closed
  // the hand before this. The default dealer submits the next deal inside this call, so code added
  // after it would see the new hand.
  StartNewGame(false);
}

}  // namespace truco
