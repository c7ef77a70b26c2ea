#pragma once
// One client's copy of an online match, played in lockstep with the other
// clients of the room. The state is the pure TrucoState in the room's
// common seat numbers, so every client holds the same value and the same
// events; only the screens turn it to the client's own frame (SeatRotation).
//
// Who decides what:
// - chance: the master shuffles and sends the ordering ("RpcShuffleDeck");
// - every decision of the match has one number 0..99 from the master
//   ("RpcAssignBotTrucoRandom"): a bot's number for its turn and the source
//   of that decision's draws (SharedRandom), never a client's own;
// - bots run on every client from those numbers, after the delay the number
//   gives (number / 100 x 5 s, the same everywhere); only a bot's call to
//   truco travels, from the master that owns it, and the others wait for it;
// - a person's seat is decided on its owner's client alone (a tap, the
//   automatic player, or its clock running out) and sent as an ordinary
//   command; the other clients wait for that command, however late.
//
// What a receiver cannot apply (an unknown card, an action illegal in its
// state, a shared value from someone not the master) is logged, refused and
// counted as a divergence. At each hand's end every client announces a
// digest of its state, the master the bots' aggressiveness at each trick,
// every owner its seat's dealt hand; each client checks what the others
// announced against its own and says so when they differ.
//
// Faults. A seat whose person is cut off is marked lost after the calls
// it sent, which every client holds in the same order, so the bot takes it
// at the same decision everywhere (a truco answer it owed is run from, a
// special hand it owed is played). A new master carries on the master's
// streams where the old one stopped: every client holds the same prefix of
// them. A person who comes back is given the seat again from a point in the
// master's stream of numbers ("RpcSeatBack"), and its client is built from
// the master's whole table (SyncText), to which the calls that came after
// the request are added.
//
// Time is passed in (Tick(now), seconds of the match's clock). Main thread only.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/match/rules/SeatChoices.h"
#include "game/match/rules/TrucoState.h"
#include "game/online/MatchDigest.h"
#include "game/online/OnlineCommand.h"
#include "game/online/SharedRandom.h"

namespace truco {

struct OnlineTableOptions {
  MatchConfig config;
  int mySeat = 1;  // server position of this client's seat
  bool master = false;
  std::array<bool, kMaxSeats + 1> bot{};  // by server position
  // The automatic player decides this client's seat (headless runs);
  // otherwise Decide() brings the person's choices.
  bool autoplay = true;
  double turnSeconds = 20;   // the turn clock
  double trucoSeconds = 10;  // answering a call (or a partner's proposal)
  double onzeSeconds = 20;   // the special hand's decision
  double botDelaySeconds = 5;
  double thinkSeconds = 0.6;  // the automatic player's pause
  // Nothing from the seat on turn for this long (real seconds): the table is given up.
  double stallSeconds = 90;
  // Nothing of the master's streams for this long (real seconds) once the
  // match is dealt: this client is out of step.
  double outOfStepSeconds = 15;
  std::uint64_t seed = 1;  // this client's own draws (shuffles as master, the automatic player)
};

// One action as the table applied it, with the numbers its rules drew: a
// screen's controller applies the same list and holds the same state.
struct OnlineApplied {
  TrucoAction action;
  std::vector<int> draws;
};

// Where the table's calls go: through the proxy of server seat `seat`, to
// the others (or to everyone, the sender included).
class OnlineTableLink {
 public:
  virtual ~OnlineTableLink() = default;
  virtual void Send(int seat, const OnlineCommand& command, bool toAll) = 0;
  // Something the player must read on screen.
  virtual void Notice(const std::string& /*text*/) {}
};

class OnlineTable {
 public:
  static constexpr double kChatSeconds = 10;
  static constexpr double kChatShowSeconds = 4;

  OnlineTable(OnlineTableOptions options, OnlineTableLink& link);

  // A call that arrived through the proxy of server seat `seat`; fromMaster:
  // its sender is the room's master.
  void Receive(int seat, const OnlineCommand& command, bool fromMaster);
  // realNow: the wall clock in seconds, which the wait for the master is
  // bounded on (the match's clock may run faster); defaults to `now`.
  void Tick(double now, double realNow = -1);
  // The person's decision; false when it is not legal now (or not theirs).
  bool Decide(const TrucoAction& action);
  // A quick message by its phrase index; false while the last is under 10 s old.
  bool SendChat(int phrase);

  const TrucoState& state() const { return state_; }
  const OnlineTableOptions& options() const { return options_; }
  bool finished() const { return state_.IsOver(); }
  // Set when the table cannot go on (a stall, a refused shared value).
  const std::string& error() const { return error_; }
  // The same in the player's words.
  const std::string& errorText() const { return errorText_; }
  int divergences() const { return divergences_; }
  std::string MatchDigestHex() const { return digest_.HexValue(); }
  int chatsShown() const { return chatsShown_; }
  int chatsIgnored() const { return chatsIgnored_; }
  int timeouts() const { return timeouts_; }
  // The phrase in each seat's balloon now ("" for none).
  std::string Balloon(int seat) const;
  // Seconds left on the running clock of this client's seat; negative when none runs.
  double ClockRemaining() const;
  // Every event applied, for screens and tests.
  std::function<void(const TrucoEvent&)> onEvent;
  // Every action applied, in order, since startState() (the first deal's
  // state, or the one a rejoin restored).
  const std::vector<OnlineApplied>& applied() const { return applied_; }
  const TrucoState& startState() const { return start_; }
  // The person's decision is handed over and not applied yet.
  bool DecisionPending() const { return decided_.has_value(); }
  // Off: only Decide() (and the clock) decide this client's seat, as when a
  // match screen plays the table.
  void SetAutoplay(bool on) { options_.autoplay = on; }
  // Test switch: the automatic player never acts, so the seat's clock must.
  bool holdLocal = false;

  // --- faults ------------------------------------------------------------------
  // The person at `seat` is gone (cut off, or left): a bot plays the seat
  // once the calls it sent before are played.
  void SeatLost(int seat);
  // The room's master changed; `master`: it is this client now.
  void MasterChanged(bool master);
  // Master: the person of the taken-over `seat` is back with the proxy
  // `view`; the seat is theirs again from the next number not drawn yet.
  // False when the seat is not a bot's by takeover.
  bool HandBack(int seat, int view);
  // When a hand-back takes effect (on every client): the master moves the
  // seat to its new proxy then.
  std::function<void(int seat, int view)> onHandBack;
  // Master: the table for a client coming back, with StepElapsed (the
  // clock handed over) and the state's text.
  std::string SyncText() const;
  double StepElapsed() const { return now_ - stepStart_; }
  // This client's table from the master's, for its own seat; the clock of
  // the decision under way goes on from `elapsed`. False when unreadable.
  bool Restore(const std::string& stateText, double elapsed, const std::string& tableText);
  bool TakenOver(int seat) const { return seat >= 1 && seat <= kMaxSeats && takenOver_[size_t(seat)]; }
  bool HandBackPending(int seat) const;
  bool IsBot(int seat) const { return seat >= 1 && seat <= kMaxSeats && options_.bot[size_t(seat)]; }
  // Decisions bots made for people's seats they took over, in the match.
  int botTurns() const { return botTurns_; }
  // Seconds from the first seat lost to the bot's first decision for it (-1 none).
  double firstTakeoverSeconds() const { return firstTakeover_; }

 private:
  bool Advance();
  bool Stalled();
  void Apply(const TrucoAction& action, RandomSource& random);
  void ApplyLocal(const TrucoAction& action, RandomSource& random);
  TrucoAction AutoChoice();
  TrucoAction TimeoutChoice() const;
  double ClockFor(TrucoPhase phase) const;
  void Diverge(const std::string& what);
  void Announce(const TrucoEvents& events);
  // Two streams of the same values, one local and one from another client,
  // compared in order.
  void CheckLocal(const std::string& stream, const std::string& value);
  void CheckRemote(const std::string& stream, const std::string& value);
  void Compare(const std::string& stream);
  // Who sends the seat's decisions: the master a bot's calls, the person's client the rest.
  bool Owns(int seat) const { return options_.bot[size_t(seat)] ? options_.master : seat == options_.mySeat; }
  bool WaitMaster();
  void ApplyHandBacks();
  void TakeOver(int seat);
  TrucoAction BotChoice(int seat, SharedRandom& choice);
  void ForgetChecks(const std::string& prefix);

  struct HandBackItem {
    int seat, view, position;  // position: numbers drawn before it
  };

  OnlineTableOptions options_;
  OnlineTableLink& link_;
  TrucoState state_;
  SharedRandom own_;
  SeatChoices::LocalMemory memory_;
  MatchDigest digest_;
  double now_ = 0, realNow_ = 0;
  long stepKey_ = -1;
  double stepStart_ = 0, stepRealStart_ = 0;
  int step_ = 0;  // decisions applied (signals aside)
  std::deque<DeckOrdering> decks_;
  std::deque<int> numbers_;  // shared numbers not used yet, the next step's first
  int numbersReceived_ = 0, numbersUsed_ = 0;
  std::deque<HandBackItem> handbacks_;
  std::array<bool, kMaxSeats + 1> takenOver_{};
  std::array<int, kMaxSeats + 1> overrideStep_{};  // the decision a lost seat owed, -1 none
  int botTurns_ = 0;
  double lostAt_ = -1, firstTakeover_ = -1;
  double masterWaitSince_ = -1;
  double resumeElapsed_ = 0;  // a restored table's clock, handed over
  std::array<std::deque<OnlineCommand>, kMaxSeats + 1> queued_;
  std::array<bool, kMaxSeats + 1> coverNext_{};
  std::optional<TrucoAction> decided_;
  std::vector<OnlineApplied> applied_;
  TrucoState start_;
  std::map<std::string, std::pair<std::deque<std::string>, std::deque<std::string>>> checks_;
  std::array<double, kMaxSeats + 1> lastChat_{};
  std::array<int, kMaxSeats + 1> balloon_{};
  std::array<double, kMaxSeats + 1> balloonUntil_{};
  double lastSent_ = -1e9;
  std::string error_, errorText_;
  int divergences_ = 0;
  int chatsShown_ = 0, chatsIgnored_ = 0, timeouts_ = 0;
};

}  // namespace truco
