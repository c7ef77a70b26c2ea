/*
 * Turns the callbacks of one match into running counts and event lines, and checks the scores it
 * is told against its own tallies. The checks build on each other: a hand's end is measured
 * against the score kept from the hand before, a game's end clears that score and adds to the
 * games tally, and the match's end is compared with that tally. So the callbacks must come in
 * playing order, with Finish last. A failed check goes through Broken, which raises the error
 * count but stops nothing, and lines go through Event, which drops them when writing is off.
 */
#include "apps/truco-sim/SimObserver.h"

#include <sstream>

#include "game/match/rules/MatchRules.h"
#include "platform/engine/core/Debug.h"

namespace truco {

namespace {
// Indexed by the answer number in OnTrucoAnswer, so the order must stay 0 run, 1 accept, 2 raise.
// SimReplay compares whole lines, so a changed word makes older recordings differ.
const char* kAnswers[] = {"run", "accept", "raise"};
}

void SimCounts::Add(const SimCounts& o) {
  matches += o.matches;
  hands += o.hands;
  games += o.games;
  team1Wins += o.team1Wins;
  team2Wins += o.team2Wins;
  trucoCalls += o.trucoCalls;
  trucoAccepts += o.trucoAccepts;
  trucoRuns += o.trucoRuns;
  trucoRaises += o.trucoRaises;
  elevenHands += o.elevenHands;
  elevenRefused += o.elevenRefused;
  tiedHands += o.tiedHands;
  errors += o.errors;
  searchDecisions += o.searchDecisions;
  searchMicros += o.searchMicros;
}

// Writes fifteen bare numbers with blanks between them and no names, so a field is known by its
// position alone. A new counter has to go into Add, here and into Parse, at the same place in both
// lists.
std::string SimCounts::Serialize() const {
  std::ostringstream s;
  s << matches << ' ' << hands << ' ' << games << ' ' << team1Wins << ' ' << team2Wins << ' ' << trucoCalls << ' '
    << trucoAccepts << ' ' << trucoRuns << ' ' << trucoRaises << ' ' << elevenHands << ' ' << elevenRefused << ' '
    << tiedHands << ' ' << errors << ' ' << searchDecisions << ' ' << searchMicros;
  return s.str();
}

// Reads the numbers in the order Serialize wrote them. Text that ends early or holds a non-number
// stops the stream: the fields from there on are zero, and no error is reported.
SimCounts SimCounts::Parse(const std::string& text) {
  SimCounts c;
  std::istringstream s(text);
  s >> c.matches >> c.hands >> c.games >> c.team1Wins >> c.team2Wins >> c.trucoCalls >> c.trucoAccepts >>
      c.trucoRuns >> c.trucoRaises >> c.elevenHands >> c.elevenRefused >> c.tiedHands >> c.errors >> c.searchDecisions >> c.searchMicros;
  return c;
}

SimObserver::SimObserver(int matchIndex, int melhorDe, bool writeEvents)
    : match_(matchIndex), melhorDe_(melhorDe), writeEvents_(writeEvents) {}

void SimObserver::Event(const std::string& line) {
  if (!writeEvents_) return;
  // The match number goes last on the line, after a blank, which is the form SimReplay looks for
  // when it checks that a line belongs to its match.
  events += line;
  events += " match=" + std::to_string(match_) + "\n";
}

void SimObserver::Broken(const std::string& what) {
  counts.errors++;
  engine::Debug::LogWarning("invariant broken: " + what);
}

void SimObserver::OnDeal(const Deal& d) {
  // Event would drop the line anyway; returning here saves building a long string for each deal
  // when only the counts are wanted.
  if (!writeEvents_) return;
  std::string line = "deal hand=" + std::to_string(d.hand) + " vira=" + d.vira;
  for (size_t i = 0; i < d.cards.size(); ++i)
    line += " seat" + std::to_string(i + 1) + "=" + d.cards[i][0] + "," + d.cards[i][1] + "," + d.cards[i][2];
  line += " order=";
  // Commas without blanks keep the ordering one value, such as order=3,0,2, because the replay
  // reads a value only up to the next blank.
  for (size_t i = 0; i < d.ordering.size(); ++i) line += (i ? "," : "") + std::to_string(d.ordering[i]);
  Event(line);
}

// Draw lines are inputs to a replay, not just a log: SimReplay hands their values back to the
// rules in line order, so leaving one out shifts the draws after it.
void SimObserver::OnDraw(int seat, const char* kind, int value) {
  if (!writeEvents_) return;
  Event("draw seat=" + std::to_string(seat) + " kind=" + kind + " value=" + std::to_string(value));
}

void SimObserver::OnAggressiveness(int hand, int trick, const std::vector<bool>& perSeat) {
  if (!writeEvents_) return;
  std::string seats;
  // The std::string around the comma is needed: adding two character pointers would not compile.
  for (size_t i = 0; i < perSeat.size(); ++i) seats += std::string(i ? "," : "") + (perSeat[i] ? "1" : "0");
  Event("aggressive hand=" + std::to_string(hand) + " trick=" + std::to_string(trick) + " seats=" + seats);
}

void SimObserver::OnProposal(int seat) { Event("proposal seat=" + std::to_string(seat)); }

void SimObserver::OnProposalAnswer(int seat, bool call) {
  Event("proposal_answer seat=" + std::to_string(seat) + " call=" + (call ? "1" : "0"));
}

void SimObserver::OnSignal(int seat, int id) {
  Event("signal seat=" + std::to_string(seat) + " id=" + std::to_string(id));
}

void SimObserver::OnPlay(int hand, int trick, int seat, const std::string& card, bool covered) {
  if (!writeEvents_) return;
  Event("play hand=" + std::to_string(hand) + " trick=" + std::to_string(trick) + " seat=" + std::to_string(seat) +
        " card=" + card + " covered=" + (covered ? "1" : "0"));
}

void SimObserver::OnTrucoCall(int seat, int trucoId, const std::string& call) {
  counts.trucoCalls++;
  Event("truco seat=" + std::to_string(seat) + " level=" + std::to_string(trucoId) + " call=" + call);
}

void SimObserver::OnTrucoAnswer(int seat, int answer, int trucoId, int value) {
  // The counters take the exact numbers 0, 1 and 2, while the index into kAnswers below is forced
  // into that range so that it cannot read past the table.
  if (answer == 0) counts.trucoRuns++;
  if (answer == 1) counts.trucoAccepts++;
  if (answer == 2) counts.trucoRaises++;
  Event(std::string("answer seat=") + std::to_string(seat) + " answer=" + kAnswers[answer < 0 || answer > 2 ? 0 : answer] +
        " level=" + std::to_string(trucoId) + " value=" + std::to_string(value));
}

void SimObserver::OnRun(int seat, int team) {
  Event("run seat=" + std::to_string(seat) + " team=" + std::to_string(team));
}

void SimObserver::OnSpecialHandOffered(int team) {
  counts.elevenHands++;
  specialHand_ = true;
  Event("special team=" + std::to_string(team));
}

void SimObserver::OnSpecialHandDecision(int seat, bool play) {
  Event("special_decision seat=" + std::to_string(seat) + " play=" + (play ? "1" : "0"));
}

void SimObserver::OnSpecialHandResult(int team, bool play) {
  // Refusals are counted from the team's result; the single seats' decisions are only written as
  // lines.
  if (!play) counts.elevenRefused++;
  Event("special_result team=" + std::to_string(team) + " play=" + (play ? "1" : "0"));
}

void SimObserver::OnTrickEnd(int hand, int trick, int team, int winningSeat) {
  Event("trick hand=" + std::to_string(hand) + " trick=" + std::to_string(trick) + " team=" + std::to_string(team) +
        " seat=" + std::to_string(winningSeat));
}

void SimObserver::OnHandEnd(int hand, int winner, int value, int p1, int p2) {
  counts.hands++;
  if (winner == 0) counts.tiedHands++;
  // The points gained are the new score less the one kept from the last hand. With 3x5 kept,
  // winner 1 and value 3, a score of 6x5 gives gains 3 and 0 and passes, while 7x5 is broken. A
  // tied hand must leave both scores alone, and its value must still be above zero.
  const int gain1 = p1 - p1_, gain2 = p2 - p2_;
  const bool ok = value > 0 && ((winner == 1 && gain1 == value && gain2 == 0) ||
                                (winner == 2 && gain2 == value && gain1 == 0) ||
                                (winner == 0 && gain1 == 0 && gain2 == 0));
  if (!ok)
    Broken("hand " + std::to_string(hand) + " winner=" + std::to_string(winner) + " value=" + std::to_string(value) +
           " score " + std::to_string(p1_) + "x" + std::to_string(p2_) + " -> " + std::to_string(p1) + "x" +
           std::to_string(p2));
  // The new score is kept even after a broken check, so one wrong hand is reported once and not
  // again by each hand that follows.
  p1_ = p1;
  p2_ = p2;
  specialHand_ = false;
  Event("hand hand=" + std::to_string(hand) + " winner=" + std::to_string(winner) + " value=" + std::to_string(value) +
        " team1=" + std::to_string(p1) + " team2=" + std::to_string(p2));
}

void SimObserver::OnGameEnd(int game, int winner, int p1, int p2) {
  counts.games++;
  // A winner other than 1 reads team 2's points, so the check below also tests the winner itself.
  const int winnerPoints = winner == 1 ? p1 : p2;
  if (winnerPoints < kGamePoints || (winner != 1 && winner != 2))
    Broken("game " + std::to_string(game) + " ended at " + std::to_string(p1) + "x" + std::to_string(p2));
  (winner == 1 ? team1Games_ : team2Games_)++;
  // The next game starts from 0x0; without this its first hand would seem to lose points.
  p1_ = p2_ = 0;
  Event("game game=" + std::to_string(game) + " winner=" + std::to_string(winner) + " team1=" + std::to_string(p1) +
        " team2=" + std::to_string(p2));
}

void SimObserver::OnMatchEnd(int winner, int team1Games, int team2Games) {
  matchWinner_ = winner;
  counts.matches++;
  (winner == 1 ? counts.team1Wins : counts.team2Wins)++;
  // The games needed are a majority: 1 for best of 1, 2 for best of 3, 3 for best of 5. The winner
  // must have exactly that many and the other team fewer, and both totals must equal the games
  // counted in OnGameEnd.
  const int need = melhorDe_ / 2 + 1;
  const int mine = winner == 1 ? team1Games : team2Games, other = winner == 1 ? team2Games : team1Games;
  if (mine != need || other >= need || team1Games != team1Games_ || team2Games != team2Games_)
    Broken("match ended at games " + std::to_string(team1Games) + "x" + std::to_string(team2Games));
  Event("match_end winner=" + std::to_string(winner) + " team1_games=" + std::to_string(team1Games) +
        " team2_games=" + std::to_string(team2Games));
}

void SimObserver::Finish(bool finished) {
  // matchWinner_ is still 0 if OnMatchEnd never came, so a match said to be finished without a
  // reported winner is an error too.
  if (!finished || matchWinner_ == 0) Broken("match " + std::to_string(match_) + " did not finish");
}

}  // namespace truco
