/*
 * Replays one match in three passes over its text. The first collects the deck orderings and drawn
 * numbers into queues, the second plays the rules with those queues in place of chance, and the
 * third compares the lines told with those recorded. The queues are used up strictly in order, so
 * the seats must make their draws in the same sequence as in the recorded run. Trouble ends up in
 * the result's error text, and inputs left over after an otherwise equal replay count as an error
 * as well.
 */
#include "apps/truco-sim/SimReplay.h"

#include <charconv>
#include <deque>
#include <sstream>
#include <vector>

#include "apps/truco-sim/SimObserver.h"
#include "game/match/MatchObserverSink.h"
#include "game/match/rules/SeatChoices.h"
#include "game/match/rules/TrucoState.h"

namespace truco {

namespace {

// The text after " key=" up to the next blank, or nothing.
std::string_view Value(std::string_view line, std::string_view key) {
  // The blank in front and the equals sign behind make the key match whole, so "seat" does not
  // find "seat1=". A key at the very start of a line is not found. The returned view points into
  // the line and must not outlive it.
  const std::string needle = " " + std::string(key) + "=";
  const size_t at = line.find(needle);
  if (at == std::string_view::npos) return {};
  std::string_view rest = line.substr(at + needle.size());
  return rest.substr(0, rest.find(' '));
}

bool ParseInt(std::string_view text, int& out) {
  // The number must fill the whole text: "12x" stops before the end and fails, as do an empty
  // text, a leading blank and a value too large for int.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Serves the recorded draws in their order; a draw outside the range the
// rules ask for, or one more than was recorded, is a broken record.
class RecordedDraws final : public RandomSource {
 public:
  std::deque<int> values;
  std::string error;
  int Range(int min, int maxExclusive) override {
    // A draw has to return something, so min is served and the match plays on; Run looks at the
    // error after its loop. Just the first error is kept, since later ones may merely follow from
    // it.
    if (values.empty()) {
      if (error.empty()) error = "the rules drew a number the lines do not hold";
      return min;
    }
    const int v = values.front();
    values.pop_front();
    if ((v < min || v >= maxExclusive) && error.empty())
      error = "a recorded draw " + std::to_string(v) + " outside " + std::to_string(min) + ".." +
              std::to_string(maxExclusive - 1);
    // A value out of range has already been taken from the queue, so the draws after it keep their
    // places.
    return v < min || v >= maxExclusive ? min : v;
  }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

}  // namespace

ReplayResult SimReplay::Run(const MatchConfig& config, const std::string& text) {
  ReplayResult result;
  if (!config.Valid() || !config.OfflineSeating()) {
    result.error = "settings the replay cannot play: " + config.Problem();
    return result;
  }
  const std::vector<std::string> recorded = Lines(text);
  int match = 0;
  // The first line decides which match this is. The observer gets the same number below, so the
  // replayed lines end in the same "match=" text.
  if (recorded.empty() || !ParseInt(Value(recorded.front(), "match"), match)) {
    result.error = "no event lines of a match";
    return result;
  }
  // The inputs the match had: each deal's ordering and every draw, in order.
  std::deque<DeckOrdering> deals;
  RecordedDraws draws;
  for (size_t i = 0; i < recorded.size(); ++i) {
    const std::string& line = recorded[i];
    const std::string where = "line " + std::to_string(i + 1) + ": ";
    int lineMatch = 0;
    if (!ParseInt(Value(line, "match"), lineMatch) || lineMatch != match) {
      result.error = where + "not a line of match " + std::to_string(match);
      return result;
    }
    if (line.rfind("draw ", 0) == 0) {
      int v = 0;
      if (!ParseInt(Value(line, "value"), v)) {
        result.error = where + "a draw without its value";
        return result;
      }
      draws.values.push_back(v);
    } else if (line.rfind("deal ", 0) == 0) {
      DeckOrdering o;
      std::istringstream items{std::string(Value(line, "order"))};
      for (std::string item; std::getline(items, item, ',');) {
        int v = 0;
        // The size is tested before the entry is stored, so an overlong list cannot write past the
        // array, and the upper limit on the value comes before it is narrowed to eight bits.
        if (o.size >= kMaxDeckSize || !ParseInt(item, v) || v < 0 || v >= kMaxDeckSize) {
          result.error = where + "a deal without a deck ordering";
          return result;
        }
        o.order[o.size++] = std::uint8_t(v);
      }
      deals.push_back(o);
    }
  }

  SimObserver observer(match, config.melhorDe, true);
  MatchObserverSink sink(observer);
  TrucoState state(config);
  SeatChoices::LocalMemory local;
  // A match is a few hundred hands at the very most; far beyond that it hangs.
  for (long step = 0; step < 2000000 && !state.IsOver() && result.error.empty(); ++step) {
    // Chance takes the next recorded deal, seat 1 is the automatic local player, whose memory
    // lasts the whole match, and the other seats are bots. Choosing and then applying the action
    // take from the same draws, in that order.
    const int seat = state.CurrentSeat();
    TrucoEvents chosen;
    TrucoAction action;
    if (seat == kChanceSeat) {
      if (deals.empty()) {
        result.error = "the match needs a deal the lines do not hold";
        break;
      }
      action = TrucoAction::MakeDeal(deals.front());
      deals.pop_front();
    } else if (seat == 1) {
      action = SeatChoices::AutoLocal(state.MakeSeatView(1), local, draws, &chosen);
    } else {
      action = SeatChoices::Bot(state.MakeSeatView(seat), draws, &chosen);
    }
    // Events from the choice are told before those of applying it; swapping the two would change
    // the line order that is compared below.
    for (const TrucoEvent& e : chosen) sink.OnEvent(e, state);
    const TrucoEvents events = state.Apply(action, draws);
    if (!events.ok()) {
      result.error = std::string("the rules refused a replayed action: ") + events.error;
      break;
    }
    for (const TrucoEvent& e : events) sink.OnEvent(e, state);
  }
  // An error from the rules or a missing deal goes first; the draw error is used only when there
  // is none.
  if (result.error.empty() && !draws.error.empty()) result.error = draws.error;
  result.events = observer.events;
  const std::vector<std::string> told = Lines(result.events);
  // Runs to the longer of the two lists, so a missing or extra line shows as a difference with an
  // empty text on one side. It stops at the first difference, which is added to an earlier error
  // rather than replacing it.
  for (size_t i = 0; i < std::max(told.size(), recorded.size()); ++i) {
    if (i < told.size() && i < recorded.size() && told[i] == recorded[i]) continue;
    const std::string error = "line " + std::to_string(i + 1) + " differs: recorded \"" +
                              (i < recorded.size() ? recorded[i] : "") + "\", replayed \"" +
                              (i < told.size() ? told[i] : "") + "\"";
    result.error = result.error.empty() ? error : result.error + "; " + error;
    break;
  }
  if (result.error.empty() && (!deals.empty() || !draws.values.empty()))
    result.error = "the lines hold inputs the match never used";
  return result;
}

}  // namespace truco
