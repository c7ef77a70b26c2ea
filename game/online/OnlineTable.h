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
// Time is passed in (Tick(now), seconds of the match's clock). Main thread only.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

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
  // Nothing from the seat on turn for this long: the table is given up.
  double stallSeconds = 90;
  std::uint64_t seed = 1;  // this client's own draws (shuffles as master, the automatic player)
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
  void Tick(double now);
  // The person's decision; false when it is not legal now (or not theirs).
  bool Decide(const TrucoAction& action);
  // A quick message by its phrase index; false while the last is under 10 s old.
  bool SendChat(int phrase);

  const TrucoState& state() const { return state_; }
  const OnlineTableOptions& options() const { return options_; }
  bool finished() const { return state_.IsOver(); }
  // Set when the table cannot go on (a stall, a refused shared value).
  const std::string& error() const { return error_; }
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
  // Test switch: the automatic player never acts, so the seat's clock must.
  bool holdLocal = false;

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
  bool Owns(int seat) const { return seat == options_.mySeat || (options_.master && options_.bot[size_t(seat)]); }

  OnlineTableOptions options_;
  OnlineTableLink& link_;
  TrucoState state_;
  SharedRandom own_;
  SeatChoices::LocalMemory memory_;
  MatchDigest digest_;
  double now_ = 0;
  long stepKey_ = -1;
  double stepStart_ = 0;
  int step_ = 0;  // decisions applied (signals aside)
  std::deque<DeckOrdering> decks_;
  std::deque<int> numbers_;  // shared numbers not used yet, the next step's first
  int numbersUsed_ = 0;
  std::array<std::deque<OnlineCommand>, kMaxSeats + 1> queued_;
  std::array<bool, kMaxSeats + 1> coverNext_{};
  std::optional<TrucoAction> decided_;
  std::map<std::string, std::pair<std::deque<std::string>, std::deque<std::string>>> checks_;
  std::array<double, kMaxSeats + 1> lastChat_{};
  std::array<int, kMaxSeats + 1> balloon_{};
  std::array<double, kMaxSeats + 1> balloonUntil_{};
  double lastSent_ = -1e9;
  std::string error_;
  int divergences_ = 0;
  int chatsShown_ = 0, chatsIgnored_ = 0, timeouts_ = 0;
};

}  // namespace truco
