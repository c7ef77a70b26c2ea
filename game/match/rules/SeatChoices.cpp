/*
 * Turns a seat's view into the action it takes, according to the phase. Bot settles the fixed
 * answers of a person's partner first and then asks the bot rules; AutoLocal uses the same rules
 * but carries LocalMemory from call to call, so the caller must pass the same object throughout a
 * match. Numbers taken from the random source go through Draw, which lets a replay see each of
 * them.
 */
#include "game/match/rules/SeatChoices.h"

#include "game/match/rules/BotRules.h"

namespace truco {

namespace {

// The card at `viewIndex` of a BotView built from the state is the seat's
// hand card at the same index.
TrucoAction PlayIndex(const TrucoSeatView& v, int viewIndex) {
  if (viewIndex < 0 || viewIndex >= v.handCount) viewIndex = 0;
  // The action names the card by its deal pass, not by its place in the hand.
  return TrucoAction::Make(TrucoAction::PlayCard, v.seat, v.hand[viewIndex].idCard);
}

int Draw(RandomSource& random, int maxExclusive, int seat, TrucoEvent::Draw kind, TrucoEvents* draws) {
  // Drawn whether or not events are recorded, so recording never shifts the numbers that follow.
  const int value = random.Range(0, maxExclusive);
  if (draws) {
    TrucoEvent& e = draws->Add(TrucoEvent::Drew);
    e.seat = std::int8_t(seat);
    e.draw = kind;
    e.value = std::int16_t(value);
  }
  return value;
}

bool PlaysSpecialHand(const TrucoSeatView& v) {
  return BotRules::BotAnswerDecide11Hand(false, v.GoodCardsOfTeam(), v.config.qntPlayers);
}

}  // namespace

int SeatChoices::ManilhaSignal(const TrucoSeatView& v) {
  int best = 0;
  for (int i = 0; i < v.handCount; ++i) best = std::max(best, v.hand[i].value);
  // Turns strength into signal id: the zap, 23, gives 1 and ouros, 20, gives 4. Below 20 there is
  // no manilha to show.
  return best >= 20 ? 24 - best : 0;
}

std::optional<TrucoAction> SeatChoices::PartnerRule(const TrucoSeatView& s) {
  if (!s.config.IsHumanPartner(s.seat)) return std::nullopt;
  if (s.phase == TrucoPhase::SpecialHand) return TrucoAction::Make(TrucoAction::DecideSpecialHand, s.seat, 1);
  if (s.phase == TrucoPhase::TrucoAnswer) return TrucoAction::Make(TrucoAction::AnswerTruco, s.seat, 0);
  return std::nullopt;
}

TrucoAction SeatChoices::TurnAction(const TrucoSeatView& s, const TurnDecision& d) {
  if (d.kind == TurnDecision::CallTruco)
    return TrucoAction::Make(s.config.IsHumanPartner(s.seat) ? TrucoAction::ProposeTruco : TrucoAction::CallTruco,
                             s.seat);
  return PlayIndex(s, d.card);
}

TrucoAction SeatChoices::Bot(const TrucoSeatView& s, RandomSource& random, TrucoEvents* draws, const TurnRule* turn) {
  // Comes before the switch so that a person's partner never reaches the bot rules for the special
  // hand or a call's answer. In the Play phase it gives nothing, and the partner decides its turn
  // like other bots.
  if (std::optional<TrucoAction> fixed = PartnerRule(s)) return *fixed;
  const int seat = s.seat;
  switch (s.phase) {
    case TrucoPhase::SpecialHand:
      return TrucoAction::Make(TrucoAction::DecideSpecialHand, seat, PlaysSpecialHand(s) ? 1 : 0);
    case TrucoPhase::TrucoAnswer:
      return TrucoAction::Make(TrucoAction::AnswerTruco, seat, BotRules::CheckPedidoTruco(s.ToBotView()));
    case TrucoPhase::Play: {
      // Each bot turn takes exactly one number, even if the turn rule ignores it, so the draws
      // after it do not depend on the rule.
      const BotView view = s.ToBotView(Draw(random, 100, seat, TrucoEvent::kBotNumber, draws));
      // Both a null pointer and an empty function fall back to DecideTurn; calling an empty
      // std::function would throw.
      return TurnAction(s, turn && *turn ? (*turn)(view) : BotRules::DecideTurn(view));
    }
    default:
      return {};
  }
}

TrucoAction SeatChoices::AutoLocal(const TrucoSeatView& s, LocalMemory& memory, RandomSource& random,
                                   TrucoEvents* draws) {
  const int seat = s.seat;
  switch (s.phase) {
    case TrucoPhase::SpecialHand:
      return TrucoAction::Make(TrucoAction::DecideSpecialHand, seat, PlaysSpecialHand(s) ? 1 : 0);
    case TrucoPhase::TrucoAnswer: {
      const BotView view = s.ToBotView();
      const int answer = BotRules::CheckPedidoTruco(view);
      // A hand with the zap or the copas manilha raises when it may.
      if (answer == 1 && s.trucoId < 3 && BotRules::MyBestCard(view) >= 22)
        return TrucoAction::Make(TrucoAction::AnswerTruco, seat, 2);
      return TrucoAction::Make(TrucoAction::AnswerTruco, seat, answer == 1 ? 1 : 0);
    }
    case TrucoPhase::ProposalAnswer:
      // Agrees from a DOIS (12) upwards, so a TRES or a manilha also says yes, while an AS (11)
      // does not.
      return TrucoAction::Make(TrucoAction::AnswerProposal, seat,
                               BotRules::MyBestCard(s.ToBotView()) >= 12 ? 1 : 0);
    case TrucoPhase::Play: {
      // With two seats there is no partner to signal to. The hand is marked before looking for a
      // manilha, and a signal changes nothing in the state, so without the mark the seat would
      // signal again instead of playing.
      if (memory.signalledHand != s.handNumber && s.config.Seats() > 2) {
        memory.signalledHand = s.handNumber;
        if (const int id = ManilhaSignal(s)) return TrucoAction::Make(TrucoAction::Signal, seat, id);
      }
      // One key per trick: finished tricks stay within 0 to 3, so hand 5 with two tricks done
      // gives 22 and hand 6 starts at 24. A new key allows a call to be considered again.
      const long key = long(s.handNumber) * 4 + s.FinishedTricks();
      if (key != memory.turnKey) {
        memory.turnKey = key;
        memory.trucoConsidered = false;
      }
      BotView view = s.ToBotView();
      view.podeTrucar = memory.trucoConsidered ? 2 : 0;
      view.trucoChecado = memory.trucoConsidered;
      // The first pass may ask for a truco check instead of naming a card; the check then ends in
      // a call or in a second pass.
      CardChoice choice = BotRules::ChooseCard(view);
      if (choice.kind == CardChoice::TrucoCheck) {
        view.trucoRandom = Draw(random, 100, seat, TrucoEvent::kLocalNumber, draws);
        // The number is drawn before the other conditions are tested, so a call that is not
        // allowed still uses one. A chance of 30 lets the draws 0 to 30 through.
        const bool call = !memory.trucoConsidered && view.trucoRandom <= choice.chance && s.CanCallTruco() &&
                          BotRules::CheckCanTrucar(view, choice.chance);
        // Set before returning the call, so that when the turn comes back in the same trick the
        // seat does not consider calling again.
        memory.trucoConsidered = true;
        if (call) return TrucoAction::Make(TrucoAction::CallTruco, seat);
        view.podeTrucar = 2;
        view.trucoChecado = true;
        // Asked again with the call marked as declined, to get a card. If the rules still name
        // none, the first card is played.
        choice = BotRules::ChooseCard(view);
        if (choice.kind != CardChoice::Play) choice.card = 0;
      }
      // Matching the winning strength counts as not taking the trick. The cover number is drawn
      // only when hiding is possible, so a turn may use none, one or two draws.
      TrucoAction play = PlayIndex(s, choice.card);
      // A card that cannot take the trick may go face down, as a person hides it.
      if (s.CanCover() && s.HandCard(play.card)->value <= s.cardWinning.value)
        play.covered = CoversWith(Draw(random, 100, seat, TrucoEvent::kLocalCover, draws));
      return play;
    }
    default:
      return {};
  }
}

}  // namespace truco
