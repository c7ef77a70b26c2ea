#pragma once
// What a match tells whoever watches it (the simulator's event log and
// statistics, tests). Called on the main thread at the moment each thing
// happens; an observer only records, it never changes the match.

#include <array>
#include <string>
#include <vector>

namespace truco {

class MatchObserver {
 public:
  virtual ~MatchObserver() = default;

  struct Deal {
    int hand = 0;           // 1-based count of hands in the match
    std::string vira;       // turned card
    std::vector<std::array<std::string, 3>> cards;  // per seat index
    std::vector<int> ordering;                      // the deck ordering dealt
  };
  virtual void OnDeal(const Deal&) {}
  // seat: seat number; trick 1..3.
  virtual void OnPlay(int /*hand*/, int /*trick*/, int /*seat*/, const std::string& /*card*/, bool /*covered*/) {}
  virtual void OnTrucoCall(int /*seat*/, int /*trucoId*/, const std::string& /*call*/) {}
  // answer: 0 run, 1 accept, 2 raise; value: the hand's value after it.
  virtual void OnTrucoAnswer(int /*seat*/, int /*answer*/, int /*trucoId*/, int /*value*/) {}
  virtual void OnRun(int /*seat*/, int /*team*/) {}
  virtual void OnSpecialHandOffered(int /*team*/) {}
  virtual void OnSpecialHandDecision(int /*seat*/, bool /*play*/) {}
  virtual void OnSpecialHandResult(int /*team*/, bool /*play*/) {}
  virtual void OnTrickEnd(int /*hand*/, int /*trick*/, int /*team*/, int /*winningSeat*/) {}
  // winner -1 never arrives; 0 nobody scored.
  virtual void OnHandEnd(int /*hand*/, int /*winner*/, int /*value*/, int /*time01Point*/, int /*time02Point*/) {}
  virtual void OnGameEnd(int /*game*/, int /*winner*/, int /*time01Point*/, int /*time02Point*/) {}
  virtual void OnMatchEnd(int /*winner*/, int /*team1Games*/, int /*team2Games*/) {}
  // A number drawn for the rules or a seat's choice; kind as TrucoEvent::DrawName.
  virtual void OnDraw(int /*seat*/, const char* /*kind*/, int /*value*/) {}
  // Which seats play aggressively from this trick on (per seat index).
  virtual void OnAggressiveness(int /*hand*/, int /*trick*/, const std::vector<bool>& /*perSeat*/) {}
  virtual void OnProposal(int /*seat*/) {}
  virtual void OnProposalAnswer(int /*seat*/, bool /*call*/) {}
  virtual void OnSignal(int /*seat*/, int /*id*/) {}
};

}  // namespace truco
