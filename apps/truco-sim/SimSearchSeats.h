#pragma once
// Which seats of a simulated match the search bot plays, and with what
// budget: team 1's seats by `bot` (the automatic local player, and its
// partners unless `partners` says otherwise), team 2's by `rivals`. Each
// kind is "rules" (the table's own choices) or "search".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apps/truco-sim/SimObserver.h"
#include "game/match/rules/OfflineTable.h"
#include "game/match/search/SearchSeat.h"

namespace truco {

struct SimBots {
  std::string bot = "rules";
  std::string partners;  // empty: as `bot`
  std::string rivals = "rules";
  int iterations = 0;    // per decision; with budgetMs 0 too, the bot's default
  double budgetMs = 0;

  bool Searches(int seat) const;
  bool Any(int players) const;
  // Empty when the choice can run; otherwise why not.
  std::string Validate(bool engine) const;
  // The pairs the statistics line adds: "rules" or "search" per side.
  std::string PartnersKind() const { return partners.empty() ? bot : partners; }
};

// The search seats of one match, installed on its table.
class SimSearchSeats {
 public:
  SimSearchSeats(const SimBots& bots, OfflineTable& table, std::uint64_t matchSeed);
  // Adds the decisions searched and their time to the match's counts.
  void AddCounts(SimCounts& counts) const;

 private:
  std::vector<std::unique_ptr<SearchSeat>> seats_;
};

}  // namespace truco
