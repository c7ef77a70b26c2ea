/*
 * Turns each TrucoEvent into one MatchObserver call inside a single switch. A play or a score is
 * told from the event's own fields, while a deal is read out of the state passed along with it, so
 * that state must already hold the new hand when the event arrives.
 */
#include "game/match/MatchObserverSink.h"

#include "game/match/rules/MatchRules.h"

namespace truco {

void MatchObserverSink::OnEvent(const TrucoEvent& e, const TrucoState& s) {
  MatchObserver& o = observer_;
  switch (e.kind) {
    case TrucoEvent::Dealt: {
      MatchObserver::Deal d;
      d.hand = e.hand;
      d.vira = s.manilhaGame.GetCardStr();
      for (int i = 0; i < s.SeatCount(); ++i) {
        std::array<std::string, 3> cards;
        // A seat holding fewer than three cards keeps empty strings in the remaining places: with
        // cardCount 2, cards[2] stays "".
        for (int k = 0; k < s.seats[i].cardCount && k < 3; ++k) cards[k] = s.seats[i].pCards[k].GetCardStr();
        d.cards.push_back(cards);
      }
      for (int i = 0; i < s.lastUsedDeckOrdering.size; ++i) d.ordering.push_back(s.lastUsedDeckOrdering.order[i]);
      o.OnDeal(d);
      break;
    }
    case TrucoEvent::SpecialOffered: o.OnSpecialHandOffered(e.team); break;
    case TrucoEvent::SpecialDecision: o.OnSpecialHandDecision(e.seat, e.play); break;
    case TrucoEvent::SpecialResult: o.OnSpecialHandResult(e.team, e.play); break;
    case TrucoEvent::Played: o.OnPlay(e.hand, e.trick, e.seat, e.card.GetCardStr(), e.covered); break;
    case TrucoEvent::TrucoCalled:
      // The wording of a call depends on the variant as well as the level, so the state's config
      // is needed beside the event.
      o.OnTrucoCall(e.seat, e.level, std::string(TrucoTextValue(e.level, s.config.modalidade)));
      break;
    case TrucoEvent::TrucoAnswered: o.OnTrucoAnswer(e.seat, e.answer, e.level, e.value); break;
    case TrucoEvent::TrickEnded: o.OnTrickEnd(e.hand, e.trick, e.team, e.seat); break;
    case TrucoEvent::HandEnded: o.OnHandEnd(e.hand, e.winner, e.value, e.team1, e.team2); break;
    case TrucoEvent::GameEnded: o.OnGameEnd(e.game, e.winner, e.team1, e.team2); break;
    // The same two fields carry points at the end of a hand or a game, but games won here.
    case TrucoEvent::MatchEnded: o.OnMatchEnd(e.winner, e.team1, e.team2); break;
    case TrucoEvent::Drew: o.OnDraw(e.seat, TrucoEvent::DrawName(e.draw), e.value); break;
    case TrucoEvent::Aggressive: {
      std::vector<bool> flags(size_t(s.SeatCount()));
      // The value is a bit mask with bit i for seat index i: 5 (binary 101) flags indexes 0 and 2,
      // which are seats 1 and 3.
      for (int i = 0; i < s.SeatCount(); ++i) flags[i] = (e.value >> i) & 1;
      o.OnAggressiveness(e.hand, e.trick, flags);
      break;
    }
    case TrucoEvent::Proposed: o.OnProposal(e.seat); break;
    case TrucoEvent::ProposalAnswered: o.OnProposalAnswer(e.seat, e.play); break;
    case TrucoEvent::Signaled: o.OnSignal(e.seat, e.value); break;
  }
}

}  // namespace truco
