#pragma once
// Watches one simulated match: counts what the statistics line reports,
// checks the invariants (every decided hand gives its value to one team or
// to none; a game ends at 12 or more; the match ends at the best-of) and,
// when asked, writes one event line per thing that happens
// (docs/sim-events.md).

#include <cstdint>
#include <string>

#include "game/match/MatchObserver.h"

namespace truco {

struct SimCounts {
  std::int64_t matches = 0, hands = 0, games = 0;
  std::int64_t team1Wins = 0, team2Wins = 0;
  std::int64_t trucoCalls = 0, trucoAccepts = 0, trucoRuns = 0, trucoRaises = 0;
  std::int64_t elevenHands = 0, elevenRefused = 0, tiedHands = 0;
  std::int64_t errors = 0;
  std::int64_t searchDecisions = 0, searchMicros = 0;  // the search bot's, and their time

  void Add(const SimCounts& o);
  // "hands=3 games=1 ..." and back; used between worker processes.
  std::string Serialize() const;
  static SimCounts Parse(const std::string& text);
};

class SimObserver : public MatchObserver {
 public:
  SimObserver(int matchIndex, int melhorDe, bool writeEvents);

  SimCounts counts;
  std::string events;

  // An invariant that did not hold: counted as an error and logged.
  void Broken(const std::string& what);
  // After the match: the winner must be known and the games must add up.
  void Finish(bool finished);

  void OnDeal(const Deal& d) override;
  void OnPlay(int hand, int trick, int seat, const std::string& card, bool covered) override;
  void OnTrucoCall(int seat, int trucoId, const std::string& call) override;
  void OnTrucoAnswer(int seat, int answer, int trucoId, int value) override;
  void OnRun(int seat, int team) override;
  void OnSpecialHandOffered(int team) override;
  void OnSpecialHandDecision(int seat, bool play) override;
  void OnSpecialHandResult(int team, bool play) override;
  void OnTrickEnd(int hand, int trick, int team, int winningSeat) override;
  void OnHandEnd(int hand, int winner, int value, int time01Point, int time02Point) override;
  void OnGameEnd(int game, int winner, int time01Point, int time02Point) override;
  void OnMatchEnd(int winner, int team1Games, int team2Games) override;
  void OnDraw(int seat, const char* kind, int value) override;
  void OnAggressiveness(int hand, int trick, const std::vector<bool>& perSeat) override;
  void OnProposal(int seat) override;
  void OnProposalAnswer(int seat, bool call) override;
  void OnSignal(int seat, int id) override;

 private:
  void Event(const std::string& line);

  int match_;
  int melhorDe_;
  bool writeEvents_;
  int p1_ = 0, p2_ = 0;       // score before the hand being played
  int team1Games_ = 0, team2Games_ = 0;
  int matchWinner_ = 0;
  bool specialHand_ = false;
};

}  // namespace truco
