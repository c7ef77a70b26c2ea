/*
 * Plays one client's copy of the match in lockstep with the others: Receive sorts incoming calls
 * into queues, and Tick lets Advance take them out one decision at a time. The master supplies
 * each deck and one number per decision, and the draws inside a decision come from that number, so
 * the copies draw alike. Apply is where the step moves on; Announce then sends or compares cards,
 * aggressiveness and digests to show whether the copies still agree. A seat passes between person
 * and bot at a point fixed by the queues, not on arrival. An error halts Advance, while a
 * divergence is reported and play continues.
 */
#include "game/online/OnlineTable.h"

#include <cmath>

#include "game/match/rules/OfflineTable.h"
#include "game/online/OnlineKeys.h"
#include "game/online/QuickPhrases.h"
#include "game/util/Logg.h"

namespace truco {

using namespace online;

namespace {

constexpr const char* Tag = "OnlineTable";

// Joins the cards left in the hand with commas, giving an empty text for an empty hand. Receive
// joins an announced hand the same way, because the two are compared as plain text.
std::string HandText(const TrucoState& s, int seat) {
  std::string out;
  const TrucoSeat& h = s.seats[size_t(seat - 1)];
  for (int i = 0; i < h.cardCount; ++i) out += (i ? "," : "") + h.pCards[size_t(i)].GetCardStr();
  return out;
}

// Passes the draws on and keeps them.
class RecordingSource final : public RandomSource {
 public:
  RecordingSource(RandomSource& inner, std::vector<int>& out) : inner_(inner), out_(out) {}
  int Range(int min, int maxExclusive) override {
    const int v = inner_.Range(min, maxExclusive);
    out_.push_back(v);
    return v;
  }

 private:
  RandomSource& inner_;
  std::vector<int>& out_;
};

bool IsCall(const TrucoAction& a) { return a.kind == TrucoAction::CallTruco || a.kind == TrucoAction::ProposeTruco; }

// Put in a seat's queue when its person is gone; never sent.
constexpr const char* kLost = "~lost";

// Seat 2 in hand 7 gives "cards2@7". The hand keeps a late announcement from being compared with
// another deal, and the "@" ends the seat number for ForgetChecks.
std::string CardsStream(int seat, int hand) { return "cards" + std::to_string(seat) + "@" + std::to_string(hand); }

}  // namespace

OnlineTable::OnlineTable(OnlineTableOptions options, OnlineTableLink& link)
    : options_(options), link_(link), state_(options.config), own_(options.seed) {
  // A person's seat starts as theirs even if its proxy says bot already (its
  // person left before this table was made): the bot takes it over only at
  // the lost mark in the seat's calls, at the same decision on every client.
  for (int s = 1; s <= kMaxSeats; ++s)
    if (options_.config.IsHuman(s)) options_.bot[size_t(s)] = false;
  start_ = state_;
  lastChat_.fill(-1e9);
  balloon_.fill(-1);
  overrideStep_.fill(-1);
}

// Counts and reports only: error_ stays empty, so Advance carries on and the caller itself has to
// drop the input it complains about.
void OnlineTable::Diverge(const std::string& what) {
  ++divergences_;
  Logg::LogError(Tag, "divergence " + what + " hand=" + std::to_string(state_.handNumber));
  // The details are for the log; the player reads that the tables disagree.
  link_.Notice("Mesa fora de sincronia.");
}

// Decisions are queued here for Advance, while chats and checks take effect at once. Seats count
// from 1, and the range test has to come before the per-seat arrays are indexed.
void OnlineTable::Receive(int seat, const OnlineCommand& c, bool fromMaster) {
  if (seat < 1 || seat > state_.SeatCount()) {
    Logg::LogWarn(Tag, "refused " + c.method + ": no seat " + std::to_string(seat));
    return;
  }
  const bool shared = c.method == kRpcShuffleDeck || c.method == kRpcAssignBotTrucoRandom ||
                      c.method == kRpcCheckBotsCards || c.method == kRpcSeatBack;
  if (shared && !fromMaster) {
    Diverge(c.method + " from a client that is not the master");
    return;
  }
  if (c.method == kRpcShuffleDeck) {
    auto deck = OnlineCommands::DecodeDeck(c);
    if (!deck) return Diverge("a malformed deck ordering");
    Logg::LogInfo(Tag, "RpcShuffleDeck size=" + std::to_string(deck->size));
    decks_.push_back(*deck);
    return;
  }
  if (c.method == kRpcAssignBotTrucoRandom) {
    const int n = c.IntArg(0);
    if (c.args.size() != 1 || n < 0 || n > 99) return Diverge("a shared number out of range");
    numbers_.push_back(n);
    ++numbersReceived_;
    return;
  }
  if (c.method == kRpcSeatBack) {
    const int back = c.IntArg(0);
    if (c.args.size() != 2 || back < 1 || back > state_.SeatCount() || !c.IsInt(1))
      return Diverge("a malformed seat hand-back");
    // Keeps how many numbers had arrived before this call. The master noted its own count when it
    // sent the call, so both hand the seat back before the same decision.
    handbacks_.push_back({back, c.IntArg(1), numbersReceived_});
    return;
  }
  if (c.method == kRpcCheckBotsCards) {
    if (c.args.size() != 2 || !c.IsInt(0) || !c.IsInt(1)) return Diverge("malformed aggressiveness");
    CheckRemote("aggressive@" + std::to_string(c.IntArg(1)), std::to_string(c.IntArg(0)));
    return;
  }
  if (c.method == kRpcMyCards) {
    if (c.args.size() != 2 || c.args[0].type() != rooms::Value::Type::TextArray || !c.IsInt(1))
      return Diverge("malformed cards of seat " + std::to_string(seat));
    std::string hand;
    for (const auto& card : c.args[0].AsTextArray()) hand += (hand.empty() ? "" : ",") + card;
    CheckRemote(CardsStream(seat, c.IntArg(1)), hand);
    return;
  }
  if (c.method == kRpcHandDigest) {
    if (c.args.size() != 2 || !c.IsInt(0) || c.args[1].type() != rooms::Value::Type::Text)
      return Diverge("a malformed digest");
    const int hand = c.IntArg(0);
    // A peer may be ahead of this table, so its digest may name a hand not reached here: at hand
    // 5, hands 1 to 7 pass and 8 is refused.
    if (hand < 1 || hand > state_.handNumber + 2) return Diverge("a digest of hand " + std::to_string(hand));
    CheckRemote("digest" + std::to_string(seat) + ":" + std::to_string(hand), c.args[1].AsText());
    return;
  }
  if (c.method == kRpcChatInline) {
    const int phrase = c.args.size() == 1 ? c.IntArg(0) : -1;
    if (!QuickPhrases::Valid(phrase)) {
      Logg::LogWarn(Tag, "chat refused: no phrase " + std::to_string(phrase));
      ++chatsIgnored_;
      return;
    }
    if (now_ - lastChat_[size_t(seat)] < kChatSeconds) {
      Logg::LogInfo(Tag, "chat ignored seat=" + std::to_string(seat) + ": one every 10 s");
      ++chatsIgnored_;
      return;
    }
    lastChat_[size_t(seat)] = now_;
    balloon_[size_t(seat)] = phrase;
    balloonUntil_[size_t(seat)] = now_ + kChatShowSeconds;
    ++chatsShown_;
    Logg::LogInfo(Tag, "chat seat=" + std::to_string(seat) + " phrase=" + std::string(QuickPhrases::Get(phrase)));
    return;
  }
  if (!OnlineCommands::IsDecision(c.method)) {
    Logg::LogInfo(Tag, "ignored " + c.method);
    return;
  }
  if (Owns(seat)) {
    Diverge(c.method + " for seat " + std::to_string(seat) + ", which this client decides");
    return;
  }
  queued_[size_t(seat)].push_back(c);
}

// Runs as many steps as the queues allow; the cap of 256 keeps one tick finite and leaves the rest
// to the next. A negative realNow makes the match's clock serve as the wall clock too.
void OnlineTable::Tick(double now, double realNow) {
  now_ = now;
  realNow_ = realNow < 0 ? now : realNow;
  for (int guard = 0; guard < 256 && Advance(); ++guard) {
  }
}

// The result is false either way, so a waiting caller can return it straight out of Advance. The
// error is set once and then stops further steps.
bool OnlineTable::Stalled() {
  // On the wall clock: a peer is slow in real seconds, however fast the match's clock runs.
  if (realNow_ - stepRealStart_ > options_.stallSeconds && error_.empty()) {
    error_ = "the table stopped answering (seat " + std::to_string(state_.CurrentSeat()) + " on turn)";
    Logg::LogError(Tag, error_);
    errorText_ = "A mesa parou de responder.";
    link_.Notice(errorText_);
  }
  return false;
}

bool OnlineTable::WaitMaster() {
  // The wait counts from the first time nothing was there, not from the start of the step. Advance
  // sets it back to -1 once a deck or number is at hand.
  if (masterWaitSince_ < 0) masterWaitSince_ = realNow_;
  // Before the first deal the master's table may still be starting (its
  // stake, its screen): only the stall bounds that wait.
  if (step_ > 0 && realNow_ - masterWaitSince_ > options_.outOfStepSeconds && error_.empty()) {
    error_ = "out of step: nothing from the master for " + std::to_string(int(options_.outOfStepSeconds)) + " s";
    Logg::LogError(Tag, "SyncRodada failed Max time reached UNSYNC " + error_);
    errorText_ = "Conexão perdida: a mesa ficou fora de sincronia.";
    link_.Notice(errorText_);
    return false;
  }
  return Stalled();
}

// Queues a mark instead of switching at once, so calls the person sent before going are still
// played first. The local seat, a seat already taken over and a second mark are ignored.
void OnlineTable::SeatLost(int seat) {
  if (seat < 1 || seat > state_.SeatCount() || seat == options_.mySeat || takenOver_[size_t(seat)]) return;
  auto& queue = queued_[size_t(seat)];
  for (const OnlineCommand& c : queue)
    if (c.method == kLost) return;
  Logg::LogInfo(Tag, "seat lost seat=" + std::to_string(seat) + " after " + std::to_string(queue.size()) + " calls");
  if (lostAt_ < 0) lostAt_ = now_;
  queue.push_back({kLost, {}});
}

// Runs when Advance reaches the lost mark. No step or number is used up, so the next Advance finds
// the same decision and lets the bot make it.
void OnlineTable::TakeOver(int seat) {
  options_.bot[size_t(seat)] = true;
  takenOver_[size_t(seat)] = true;
  // What the person owed is answered at once: a call is run from, the special hand played.
  const TrucoPhase p = state_.phase;
  // Lost at step 30 with a truco call to answer, the override is 30 and BotChoice runs from the
  // call; lost at step 30 with a card to play, it is -1 and the bot rules choose.
  overrideStep_[size_t(seat)] =
      p == TrucoPhase::TrucoAnswer || p == TrucoPhase::SpecialHand || p == TrucoPhase::ProposalAnswer ? step_ : -1;
  ForgetChecks("cards" + std::to_string(seat) + "@");
  Logg::LogInfo(Tag, "bot override seat=" + std::to_string(seat) + " step=" + std::to_string(step_));
}

void OnlineTable::MasterChanged(bool master) {
  Logg::LogInfo(Tag, std::string("OnMasterClientSwitched master=") + (master ? "1" : "0"));
  options_.master = master;
  // Gives the new master the full outOfStepSeconds, not what was left of its predecessor's.
  masterWaitSince_ = -1;
}

bool OnlineTable::HandBackPending(int seat) const {
  for (const HandBackItem& h : handbacks_)
    if (h.seat == seat) return true;
  return false;
}

// Only the master orders this, for a seat taken over with no hand-back waiting. It queues the item
// for itself as well as sending it, and goes through ApplyHandBacks like the others.
bool OnlineTable::HandBack(int seat, int view) {
  if (!options_.master || seat < 1 || seat > state_.SeatCount() || !takenOver_[size_t(seat)] || HandBackPending(seat))
    return false;
  handbacks_.push_back({seat, view, numbersReceived_});
  link_.Send(options_.mySeat, {kRpcSeatBack, {std::int32_t(seat), std::int32_t(view)}}, false);
  Logg::LogInfo(Tag, "WaitingTurnToReplacePlayer seat=" + std::to_string(seat) + " from number " +
                         std::to_string(numbersReceived_));
  return true;
}

// Runs between decisions. With 12 numbers received and 11 used, a hand-back at position 12 waits
// until the decision that takes the 12th number is applied. Positions never fall, so testing the
// front is enough.
void OnlineTable::ApplyHandBacks() {
  while (!handbacks_.empty() && handbacks_.front().position <= numbersUsed_) {
    const HandBackItem h = handbacks_.front();
    handbacks_.pop_front();
    if (!takenOver_[size_t(h.seat)]) continue;
    options_.bot[size_t(h.seat)] = false;
    takenOver_[size_t(h.seat)] = false;
    overrideStep_[size_t(h.seat)] = -1;
    // A lost mark left in the queue would give the seat to the bot again.
    std::erase_if(queued_[size_t(h.seat)], [](const OnlineCommand& c) { return c.method == kLost; });
    ForgetChecks("cards" + std::to_string(h.seat) + "@");
    Logg::LogInfo(Tag, "seat back seat=" + std::to_string(h.seat) + " step=" + std::to_string(step_));
    if (onHandBack) onHandBack(h.seat, h.view);
  }
}

void OnlineTable::ForgetChecks(const std::string& prefix) {
  for (auto it = checks_.lower_bound(prefix); it != checks_.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
    it = checks_.erase(it);
}

// Choosing may draw from `choice`, and Advance passes the same source on to Apply, so the draws
// made here are part of what has to match on every client.
TrucoAction OnlineTable::BotChoice(int seat, SharedRandom& choice) {
  TrucoAction a;
  if (overrideStep_[size_t(seat)] == step_) {
    switch (state_.phase) {
      case TrucoPhase::SpecialHand: a = TrucoAction::Make(TrucoAction::DecideSpecialHand, seat, 1); break;
      case TrucoPhase::ProposalAnswer: a = TrucoAction::Make(TrucoAction::AnswerProposal, seat, 0); break;
      default: a = TrucoAction::Make(TrucoAction::AnswerTruco, seat, 0); break;
    }
  } else {
    a = SeatChoices::Bot(state_.MakeSeatView(seat), choice);
  }
  // A person's seat may face what the bot rules never meet (its partner's proposal).
  if (!state_.IsLegal(a)) a = state_.LegalActions(seat).items[0];
  return a;
}

double OnlineTable::ClockFor(TrucoPhase phase) const {
  switch (phase) {
    case TrucoPhase::Play: return options_.turnSeconds;
    case TrucoPhase::SpecialHand: return options_.onzeSeconds;
    default: return options_.trucoSeconds;
  }
}

// Gives -1 unless the local seat is on turn. With 15 s for the phase and 4 gone it gives 11, and
// it stays at 0 once time is up.
double OnlineTable::ClockRemaining() const {
  if (state_.IsOver() || state_.CurrentSeat() != options_.mySeat) return -1;
  return std::max(0.0, ClockFor(state_.phase) - (now_ - stepStart_));
}

std::string OnlineTable::Balloon(int seat) const {
  if (seat < 1 || seat > kMaxSeats || balloon_[size_t(seat)] < 0 || now_ >= balloonUntil_[size_t(seat)]) return {};
  return std::string(QuickPhrases::Get(balloon_[size_t(seat)]));
}

// What a clock that runs out does: the first card of the hand, run from a
// call, play the special hand, leave a proposal.
TrucoAction OnlineTable::TimeoutChoice() const {
  const int seat = options_.mySeat;
  switch (state_.phase) {
    case TrucoPhase::Play:
      return TrucoAction::Make(TrucoAction::PlayCard, seat, state_.seats[size_t(seat - 1)].pCards[0].idCard);
    case TrucoPhase::SpecialHand: return TrucoAction::Make(TrucoAction::DecideSpecialHand, seat, 1);
    case TrucoPhase::ProposalAnswer: return TrucoAction::Make(TrucoAction::AnswerProposal, seat, 0);
    default: return TrucoAction::Make(TrucoAction::AnswerTruco, seat, 0);
  }
}

TrucoAction OnlineTable::AutoChoice() {
  const int seat = options_.mySeat;
  if (state_.config.IsHuman(seat)) return SeatChoices::AutoLocal(state_.MakeSeatView(1), memory_, own_);
  return SeatChoices::Bot(state_.MakeSeatView(seat), own_);
}

// Only stores the choice, for Advance to play when it reaches this seat; another legal choice
// before then replaces it.
bool OnlineTable::Decide(const TrucoAction& a) {
  if (a.seat != options_.mySeat || !state_.IsLegal(a)) return false;
  decided_ = a;
  return true;
}

// Does not set the balloon itself: the phrase is sent to all, and Receive shows it under its own
// limit per seat.
bool OnlineTable::SendChat(int phrase) {
  if (!QuickPhrases::Valid(phrase) || now_ - lastSent_ < kChatSeconds) return false;
  lastSent_ = now_;
  link_.Send(options_.mySeat, {kRpcChatInline, {std::int32_t(phrase)}}, true);
  return true;
}

// True means something moved and Tick should try again, even without a step applied, as after a
// takeover or a dropped command. False means waiting, finished or in error.
bool OnlineTable::Advance() {
  if (!error_.empty() || state_.IsOver()) return false;
  ApplyHandBacks();
  if (stepKey_ != step_) {
    stepKey_ = step_;
    // A resumed step is set back by the time it had already run: at 100 with 4 s elapsed it starts
    // at 96. The elapsed time is then zeroed, so later steps get their full clock.
    stepStart_ = now_ - resumeElapsed_;
    stepRealStart_ = realNow_;
    resumeElapsed_ = 0;
  }
  const int seat = state_.CurrentSeat();
  if (seat == kChanceSeat) {
    DeckOrdering deck;
    // An ordering the master sent comes first: a new master deals the one
    // its predecessor sent before going, as every other client does.
    if (!decks_.empty()) {
      deck = decks_.front();
      decks_.pop_front();
    } else if (options_.master) {
      // The others cannot work out a draw from this client's own source, so the deck itself has to
      // be sent.
      deck = OfflineTable::Shuffle(state_.config.DeckSize(), own_);
      link_.Send(options_.mySeat, OnlineCommands::ShuffleDeck(deck), false);
    } else {
      return WaitMaster();
    }
    masterWaitSince_ = -1;
    SharedRandom none(0);
    Apply(TrucoAction::MakeDeal(deck), none);
    if (!error_.empty()) return false;
    return true;
  }
  if (seat < 1) return false;
  // One number serves one decision and stays in front until Apply removes it, so a step that waits
  // over several ticks keeps seeing the same one. The master draws only when none is left.
  if (numbers_.empty()) {
    if (!options_.master) return WaitMaster();
    const int n = own_.Range(0, 100);
    numbers_.push_back(n);
    ++numbersReceived_;
    link_.Send(options_.mySeat, {kRpcAssignBotTrucoRandom, {std::int32_t(n)}}, false);
  }
  masterWaitSince_ = -1;
  const int number = numbers_.front();
  SharedRandom shared = SharedRandom::ForStep(number, step_);
  auto& queue = queued_[size_t(seat)];

  // Number 50 with a botDelaySeconds of 2 waits 1 s; number 0 does not wait.
  if (options_.bot[size_t(seat)]) {
    // The bot's delay, the same on every client.
    if (now_ < stepStart_ + number / 100.0 * options_.botDelaySeconds) return false;
    SharedRandom choice = shared;
    TrucoAction a = BotChoice(seat, choice);
    // A call and a proposal both travel as kRpcTruco. The bot's other actions are not sent, since
    // each client works them out from the shared number.
    const bool called = !queue.empty() && queue.front().method == kRpcTruco;
    if (IsCall(a)) {
      // The master's call is what counts: take the one it sent (an old
      // master's too), send it as the master, or wait for it.
      if (called) queue.pop_front();
      else if (options_.master) link_.Send(seat, {kRpcTruco, {}}, false);
      else return Stalled();
    } else if (called) {
      // The choice made here stands, and the stray call is removed so that it is not taken for the
      // bot's next one.
      Diverge("the master's bot at seat " + std::to_string(seat) + " called where this one plays");
      queue.pop_front();
    }
    if (takenOver_[size_t(seat)]) {
      if (overrideStep_[size_t(seat)] == step_) Logg::LogInfo(Tag, "OnBecameBot answering for seat=" + std::to_string(seat));
      overrideStep_[size_t(seat)] = -1;
      ++botTurns_;
      if (firstTakeover_ < 0 && lostAt_ >= 0) {
        firstTakeover_ = now_ - lostAt_;
        Logg::LogInfo(Tag, "measure: cut_to_bot_game_seconds=" + std::to_string(firstTakeover_));
      }
    }
    Apply(a, choice);
    return true;
  }

  // Calls this seat's person sent before its client came back are played first.
  if (seat == options_.mySeat && queue.empty()) {
    std::optional<TrucoAction> a;
    // The player's own choice comes before the clock, even when both fall in the same tick;
    // autoplay comes last.
    if (decided_) {
      a = decided_;
      decided_.reset();
    } else if (now_ > stepStart_ + ClockFor(state_.phase)) {
      a = TimeoutChoice();
      ++timeouts_;
      Logg::LogInfo(Tag, state_.phase == TrucoPhase::Play ? "Time is up! Use first card" : "Time is up!");
    } else if (options_.autoplay && !holdLocal && now_ >= stepStart_ + options_.thinkSeconds) {
      a = AutoChoice();
    } else {
      return false;
    }
    if (!state_.IsLegal(*a)) {
      Logg::LogError(Tag, "the seat's own choice is not legal; its first legal action goes instead");
      a = state_.LegalActions(seat).items[0];
    }
    ApplyLocal(*a, shared);
    return true;
  }

  // A person at another client: wait for its command.
  if (queue.empty()) return Stalled();
  // Taken out before it is judged: a command refused below is gone, and the table waits at the
  // same step and number for the seat's next one.
  OnlineCommand c = queue.front();
  queue.pop_front();
  if (c.method == kLost) {
    TakeOver(seat);
    return true;
  }
  if (c.method == kRpcCobrir) {
    coverNext_[size_t(seat)] = true;
    return true;
  }
  // Cleared before decoding, so a cover applies to the very next command and no later one.
  const bool covered = coverNext_[size_t(seat)];
  coverNext_[size_t(seat)] = false;
  auto a = OnlineCommands::Decode(c, seat, covered, state_);
  if (!a) {
    Diverge("unreadable " + c.method + " of seat " + std::to_string(seat));
    return true;
  }
  if (a->kind == TrucoAction::PlayCard && !state_.HandCard(seat, a->card)) {
    Diverge("card id " + std::to_string(a->card) + " not in the hand of seat " + std::to_string(seat) + " (" +
            HandText(state_, seat) + ")");
    return true;
  }
  if (!state_.IsLegal(*a)) {
    Diverge(c.method + " of seat " + std::to_string(seat) + " is not legal now");
    return true;
  }
  Logg::LogInfo(Tag, c.method + " seat=" + std::to_string(seat) + " arg=" + std::to_string(c.IntArg(0)));
  Apply(*a, shared);
  return true;
}

// Sends before applying, so the decision goes out ahead of any cards or digest that Apply
// announces because of it.
void OnlineTable::ApplyLocal(const TrucoAction& a, RandomSource& random) {
  Logg::LogInfo(Tag, "own seat=" + std::to_string(a.seat) + " kind=" + std::to_string(int(a.kind)) +
                         " card=" + std::to_string(a.card) + " answer=" + std::to_string(a.answer) +
                         " step=" + std::to_string(step_));
  for (const OnlineCommand& c : OnlineCommands::Encode(a)) link_.Send(options_.mySeat, c, false);
  Apply(a, random);
}

// Deals, bots and persons all pass through here, which keeps step_, the numbers and the digest
// moving together. A refusal sets error_ and leaves step_ and numbers_ as they were.
void OnlineTable::Apply(const TrucoAction& a, RandomSource& random) {
  std::vector<int> draws;
  RecordingSource recording(random, draws);
  const TrucoEvents events = state_.Apply(a, recording);
  if (!events.ok()) {
    // Every input was checked before; a refusal here is a fault of ours.
    error_ = std::string("refused by the rules: ") + events.error;
    errorText_ = "A partida parou por um erro do jogo.";
    Logg::LogError(Tag, error_);
    return;
  }
  applied_.push_back({a, std::move(draws)});
  // A deal moves the step but uses no number, and a signal does neither: a deal, a signal and two
  // plays add 3 to step_ and 2 to numbersUsed_.
  if (a.kind != TrucoAction::Signal) {
    ++step_;
    if (a.kind != TrucoAction::Deal) {
      numbers_.pop_front();
      ++numbersUsed_;
    }
  }
  for (const TrucoEvent& e : events) {
    digest_.Add(e);
    if (onEvent) onEvent(e);
  }
  Announce(events);
}

void OnlineTable::Announce(const TrucoEvents& events) {
  const int n = state_.SeatCount();
  for (const TrucoEvent& e : events) {
    if (e.kind == TrucoEvent::Dealt) {
      for (int s = 1; s <= n; ++s) {
        const std::string hand = HandText(state_, s);
        if (Owns(s)) {
          std::vector<std::string> cards;
          for (int i = 0; i < state_.seats[size_t(s - 1)].cardCount; ++i)
            cards.push_back(state_.seats[size_t(s - 1)].pCards[size_t(i)].GetCardStr());
          link_.Send(s, {kRpcMyCards, {std::move(cards), std::int32_t(e.hand)}}, false);
        } else {
          CheckLocal(CardsStream(s, e.hand), hand);
        }
      }
    } else if (e.kind == TrucoEvent::Aggressive) {
      // Apply has already moved step_ on, so a value raised while applying step 8 goes under 9, on
      // the master and on the clients that check it.
      if (options_.master)
        link_.Send(options_.mySeat, {kRpcCheckBotsCards, {std::int32_t(e.value), std::int32_t(step_)}}, false);
      else
        CheckLocal("aggressive@" + std::to_string(step_), std::to_string(e.value));
    } else if (e.kind == TrucoEvent::HandEnded) {
      const std::string hex = MatchDigest::OfState(state_);
      link_.Send(options_.mySeat, {kRpcHandDigest, {std::int32_t(e.hand), hex}}, false);
      // Notes one expected digest for each other person's seat. Bot seats are left out, as a
      // digest goes out under the sending client's own seat.
      for (int s = 1; s <= n; ++s)
        if (s != options_.mySeat && !options_.bot[size_t(s)])
          CheckLocal("digest" + std::to_string(s) + ":" + std::to_string(e.hand), hex);
    }
  }
}

// Either side may come first: the value noted here waits for the peer's announcement, or finds it
// already waiting.
void OnlineTable::CheckLocal(const std::string& stream, const std::string& value) {
  checks_[stream].first.push_back(value);
  Compare(stream);
}

void OnlineTable::CheckRemote(const std::string& stream, const std::string& value) {
  checks_[stream].second.push_back(value);
  Compare(stream);
}

// The stream has to be in checks_ already, which both callers ensure by pushing first. Values pair
// off in order: one here against two there compares the first pair and leaves the second waiting.
void OnlineTable::Compare(const std::string& stream) {
  auto it = checks_.find(stream);
  auto& [local, remote] = it->second;
  while (!local.empty() && !remote.empty()) {
    if (local.front() != remote.front())
      Diverge(stream + " differs: here " + local.front() + ", there " + remote.front());
    local.pop_front();
    remote.pop_front();
  }
  // Bounded: a peer that announces without end cannot grow this.
  while (remote.size() > 64) remote.pop_front();
  if (local.empty() && remote.empty()) checks_.erase(it);
  // Streams left unanswered (a seat that went away) are forgotten, oldest name first.
  while (checks_.size() > 1024) checks_.erase(checks_.begin());
}

}  // namespace truco
