// The table's text for a client coming back: everything a client's table
// holds beside the state, so the returning client is the master's table at
// the moment it answered, for its own seat. Tokens separated by spaces; a
// text never holds one, and "~" stands for an empty one.

#include <sstream>

#include "game/online/OnlineKeys.h"
#include "game/online/OnlineTable.h"
#include "game/util/Logg.h"

namespace truco {

namespace {

// Log tag shared with the table's other messages about one match.
constexpr const char* Tag = "OnlineTable";
// Restore refuses a text whose first word differs, so a change in the order or meaning of the
// fields needs a new value here, or a client would misread what follows.
constexpr const char* kHeader = "onlinetable/1";
constexpr size_t kMaxItems = 4096;  // of any list read back
// The answer travels in one room message (16 KiB with the state's text).
constexpr size_t kMaxChecksText = 9000;

// An empty word would vanish between two spaces, and every later token would be read one place
// early.
std::string Word(const std::string& s) { return s.empty() ? "~" : s; }
std::string Unword(const std::string& s) { return s == "~" ? std::string() : s; }

// A queued call: method and its one int or bool argument, if any.
std::string CallWord(const OnlineCommand& c) {
  // A method M gives "M:" with no argument, "M:b1" for true and "M:i7" for 7. The letter keeps the
  // argument's type, so ParseCall can rebuild a bool as a bool and not as a number.
  std::string w = c.method + ":";
  if (c.args.empty()) return w;
  if (c.args[0].type() == rooms::Value::Type::Bool) return w + (c.args[0].AsBool() ? "b1" : "b0");
  return w + "i" + std::to_string(c.IntArg(0));
}

std::optional<OnlineCommand> ParseCall(const std::string& w) {
  // The first colon ends the method's name, so a name must not hold one. A word without a colon,
  // or with nothing before it, is refused.
  const auto colon = w.find(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  OnlineCommand c{w.substr(0, colon), {}};
  const std::string arg = w.substr(colon + 1);
  if (arg.empty()) return c;
  // std::stoi throws when no digits follow the "i" or the number does not fit an int; both end as
  // a refused call.
  try {
    if (arg == "b1" || arg == "b0") c.args.push_back(arg == "b1");
    else if (arg[0] == 'i') c.args.push_back(std::int32_t(std::stoi(arg.substr(1))));
    else return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
  return c;
}

}  // namespace

// The order and labels here are a contract with Restore, which reads the same fields one by one;
// change both together. The state's text and the elapsed clock travel beside this text, not in it.
std::string OnlineTable::SyncText() const {
  std::ostringstream o;
  const int n = state_.SeatCount();
  o << kHeader << " step " << step_ << " numbers " << numbersReceived_ << " " << numbersUsed_ << " botturns "
    << botTurns_ << " digest " << digest_.Raw() << " " << digest_.Events() << " timeouts " << timeouts_ << "\n";
  o << "seats";
  // The three flags print as one word of 0s and 1s, then the owed decision: "110 -1" is a seat a
  // bot plays, taken over from a person, with no cover set and no decision owed.
  for (int s = 1; s <= n; ++s)
    o << " " << options_.bot[size_t(s)] << takenOver_[size_t(s)] << coverNext_[size_t(s)] << " "
      << overrideStep_[size_t(s)];
  o << "\nqueued " << numbers_.size();
  for (int v : numbers_) o << " " << v;
  o << "\ndecks " << decks_.size();
  for (const DeckOrdering& d : decks_) {
    // The casts to int make the size and cards print as numbers; an eight-bit value would go out
    // as a character.
    o << " " << int(d.size);
    for (int i = 0; i < d.size; ++i) o << " " << int(d.order[size_t(i)]);
  }
  o << "\nhandbacks " << handbacks_.size();
  for (const HandBackItem& h : handbacks_) o << " " << h.seat << " " << h.view << " " << h.position;
  for (int s = 1; s <= n; ++s) {
    o << "\ncalls " << s << " " << queued_[size_t(s)].size();
    for (const OnlineCommand& c : queued_[size_t(s)]) o << " " << CallWord(c);
  }
  // Written to a stream of its own, so its length can be measured before it is joined to the rest.
  std::ostringstream checks;
  checks << "\nchecks " << checks_.size();
  for (const auto& [name, streams] : checks_) {
    checks << "\n" << name << " " << streams.first.size();
    for (const std::string& v : streams.first) checks << " " << Word(v);
    checks << " " << streams.second.size();
    for (const std::string& v : streams.second) checks << " " << Word(v);
  }
  // The checks are keyed by their decision or hand, so a table without them
  // only checks less; they are left out rather than pass the room's message size.
  if (o.tellp() + checks.tellp() > std::streamoff(kMaxChecksText)) checks.str("\nchecks 0");
  o << checks.str() << "\nend\n";
  return o.str();
}

// Everything is read into local variables first and the members are assigned only after the
// closing "end", so a return of false leaves this client's table as it was.
bool OnlineTable::Restore(const std::string& stateText, double elapsed, const std::string& tableText) {
  std::optional<TrucoState> state = TrucoState::FromText(stateText);
  const MatchConfig& c = options_.config;
  if (!state || state->config.modalidade != c.modalidade || state->config.qntPlayers != c.qntPlayers ||
      state->config.melhorDe != c.melhorDe) {
    Logg::LogError(Tag, "RpcSyncGame: a state this table cannot take");
    return false;
  }
  std::istringstream in(tableText);
  std::string word;
  // Reading each label back catches a text that has slipped by a token at the next section, before
  // its numbers are taken for something else.
  auto expect = [&](const char* w) { return bool(in >> word) && word == w; };
  // The bound holds before any loop runs on the count. It also stops a "-1", which the stream
  // reads as the largest size_t.
  auto count = [&](size_t& k) { return bool(in >> k) && k <= kMaxItems; };
  const int n = state->SeatCount();
  int step = 0, received = 0, used = 0, bots = 0, events = 0, timeouts = 0;
  std::uint64_t raw = 0;
  if (!(in >> word) || word != kHeader || !expect("step") || !(in >> step) || !expect("numbers") ||
      !(in >> received >> used) || !expect("botturns") || !(in >> bots) || !expect("digest") ||
      !(in >> raw >> events) || !expect("timeouts") || !(in >> timeouts) || !expect("seats"))
    return false;
  std::array<bool, kMaxSeats + 1> bot{}, taken{}, cover{};
  std::array<int, kMaxSeats + 1> override{};
  override.fill(-1);
  for (int s = 1; s <= n; ++s) {
    std::string flags;
    // Each flag is one character, so the word must be exactly three long; anything but '1' counts
    // as off.
    if (!(in >> flags >> override[size_t(s)]) || flags.size() != 3) return false;
    bot[size_t(s)] = flags[0] == '1';
    taken[size_t(s)] = flags[1] == '1';
    cover[size_t(s)] = flags[2] == '1';
  }
  size_t k = 0;
  std::deque<int> numbers;
  if (!expect("queued") || !count(k)) return false;
  for (size_t i = 0; i < k; ++i) {
    int v = -1;
    // Shared numbers lie in 0..99. Starting at -1 keeps an unread value out of the range as well.
    if (!(in >> v) || v < 0 || v > 99) return false;
    numbers.push_back(v);
  }
  std::deque<DeckOrdering> decks;
  if (!expect("decks") || !count(k)) return false;
  for (size_t i = 0; i < k; ++i) {
    DeckOrdering d;
    int size = 0;
    // Checked before the narrowing to eight bits and before the loop below, which uses it as the
    // limit for writing into the ordering's array.
    if (!(in >> size) || size < 0 || size > kMaxDeckSize) return false;
    d.size = std::uint8_t(size);
    for (int j = 0; j < size; ++j) {
      int v = -1;
      // An entry is a position within this deck: with a size of 40, 0 to 39 pass and 40 is
      // refused.
      if (!(in >> v) || v < 0 || v >= size) return false;
      d.order[size_t(j)] = std::uint8_t(v);
    }
    decks.push_back(d);
  }
  std::deque<HandBackItem> handbacks;
  if (!expect("handbacks") || !count(k)) return false;
  for (size_t i = 0; i < k; ++i) {
    HandBackItem h{};
    // The seat must be one of this match's, 1..n.
    if (!(in >> h.seat >> h.view >> h.position) || h.seat < 1 || h.seat > n) return false;
    handbacks.push_back(h);
  }
  std::array<std::deque<OnlineCommand>, kMaxSeats + 1> queued;
  for (int s = 1; s <= n; ++s) {
    int seat = 0;
    // The seats must come in the order 1..n, each with its own number, even when a seat has no
    // calls (a count of 0).
    if (!expect("calls") || !(in >> seat) || seat != s || !count(k)) return false;
    for (size_t i = 0; i < k; ++i) {
      std::optional<OnlineCommand> c;
      if (!(in >> word) || !(c = ParseCall(word))) return false;
      queued[size_t(s)].push_back(*c);
    }
  }
  decltype(checks_) checks;
  size_t streams = 0;
  if (!expect("checks") || !count(streams)) return false;
  for (size_t i = 0; i < streams; ++i) {
    std::string name;
    if (!(in >> name)) return false;
    // Both names refer into the map, so the loop below fills the stored lists directly, the local
    // values first, as SyncText writes them.
    auto& [local, remote] = checks[name];
    for (auto* list : {&local, &remote}) {
      if (!count(k)) return false;
      for (size_t j = 0; j < k; ++j) {
        if (!(in >> word)) return false;
        list->push_back(Unword(word));
      }
    }
  }
  // The last word proves that the text was not cut short; without it a table ending early in the
  // checks could pass for a whole one.
  if (!expect("end")) return false;

  // Nothing from here on returns false, so the members change together or not at all.
  state_ = *state;
  // Whose seats are people's is the room's word, never a peer's text.
  state_.config.humanSeats = options_.config.humanSeats;
  // Taken after humanSeats is put back, so the start state a screen replays from carries this
  // client's own value too.
  start_ = state_;
  step_ = step;
  // The clock of the decision under way goes on from the master's time at the next tick.
  stepKey_ = -1;
  // A negative time counts as 0, so the clock handed over can shorten the decision's time but
  // never lengthen it.
  resumeElapsed_ = std::max(0.0, elapsed);
  numbersReceived_ = received;
  numbersUsed_ = used;
  botTurns_ = bots;
  timeouts_ = timeouts;
  digest_.Restore(raw, events);
  // The bot flags now follow the master's table, and Owns reads them to tell who sends a seat's
  // decisions. mySeat and master are left alone, as they belong to this client and not to the
  // text.
  for (int s = 1; s <= n; ++s) {
    options_.bot[size_t(s)] = bot[size_t(s)];
    takenOver_[size_t(s)] = taken[size_t(s)];
    coverNext_[size_t(s)] = cover[size_t(s)];
    overrideStep_[size_t(s)] = override[size_t(s)];
    queued_[size_t(s)] = std::move(queued[size_t(s)]);
  }
  numbers_ = std::move(numbers);
  decks_ = std::move(decks);
  handbacks_ = std::move(handbacks);
  checks_ = std::move(checks);
  // A choice the person made before the restore was meant for the old state and must not be
  // applied to this one.
  decided_.reset();
  // Any wait for the master counted before the restore is dropped.
  masterWaitSince_ = -1;
  Logg::LogInfo(Tag, "RpcSyncGame restored hand=" + std::to_string(state_.handNumber) + " step=" +
                         std::to_string(step_) + " seat=" + std::to_string(options_.mySeat) +
                         " turnTime=" + std::to_string(elapsed));
  return true;
}

}  // namespace truco
