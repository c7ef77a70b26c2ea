/*
 * Decides from the three kind settings which seats a search bot plays, and sets those bots up for
 * one match. The constructor walks the table's seats, creates a bot where Searches says so and
 * hands the table a pointer to it. After play, AddCounts sums their work.
 */
#include "apps/truco-sim/SimSearchSeats.h"

#include "platform/engine/core/Clock.h"

namespace truco {

namespace {

bool IsKind(const std::string& k) { return k == "rules" || k == "search"; }

const engine::RealClock& Clock() {
  static const engine::RealClock clock;
  return clock;
}

}  // namespace

bool SimBots::Searches(int seat) const {
  if (TrucoState::TeamOf(seat) == 2) return rivals == "search";
  return (seat == 1 ? bot : PartnersKind()) == "search";
}

bool SimBots::Any(int players) const {
  for (int seat = 1; seat <= 2 * players; ++seat)
    if (Searches(seat)) return true;
  return false;
}

std::string SimBots::Validate(bool engine) const {
  if (!IsKind(bot)) return "--bot must be rules or search";
  if (!IsKind(rivals)) return "--rivals must be rules or search";
  if (!partners.empty() && !IsKind(partners)) return "--partners must be rules or search";
  if (iterations < 0 || iterations > 10000000) return "--iterations must lie in 1..10000000";
  if (budgetMs < 0 || budgetMs > 60000) return "--budget-ms must lie in (0, 60000]";
  if (iterations > 0 && budgetMs > 0) return "--iterations and --budget-ms exclude each other";
  // Asking for three per team covers seats 1 to 6, so the answer does not depend on the match's
  // actual size.
  if (engine && Any(3)) return "the search bot plays on the pure state: drop --engine and --timed";
  return {};
}

SimSearchSeats::SimSearchSeats(const SimBots& bots, OfflineTable& table, std::uint64_t matchSeed) {
  for (int seat = 1; seat <= table.state.SeatCount(); ++seat) {
    if (!bots.Searches(seat)) continue;
    SearchBotOptions o;
    if (bots.budgetMs > 0) {
      o.iterations = 0;
      o.budgetMs = bots.budgetMs;
    } else if (bots.iterations > 0) {
      o.iterations = bots.iterations;
    }
    o.clock = &Clock();  // a time budget, and the decision times either way
    // Each seat gets its own repeatable seed: seat 2 mixes in 0x5eed0002, seat 3 0x5eed0003.
    o.seed = matchSeed ^ (0x5eed0000ULL + std::uint64_t(seat));
    seats_.push_back(std::make_unique<SearchSeat>(o));
    // The table gets a plain pointer while seats_ keeps ownership, so this object must live as
    // long as the table plays.
    table.players[seat] = seats_.back().get();
  }
}

void SimSearchSeats::AddCounts(SimCounts& counts) const {
  for (const auto& seat : seats_) {
    counts.searchDecisions += seat->bot().Searched();
    counts.searchMicros += std::int64_t(seat->bot().SearchSeconds() * 1e6);
  }
}

}  // namespace truco
