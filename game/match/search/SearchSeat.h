#pragma once
// A seat of an offline table played by the search bot: it keeps the table's
// memory of this hand from the events it is shown.

#include "game/match/rules/SeatPlayer.h"
#include "game/match/search/SearchBot.h"
#include "game/match/search/TableMemory.h"

namespace truco {

class SearchSeat final : public SeatPlayer {
 public:
  explicit SearchSeat(const SearchBotOptions& options) : bot_(options) {}

  TrucoAction Choose(const TrucoState& state, int seat, RandomSource&) override {
    return bot_.Decide(state, memory_, seat);
  }
  void Observe(const TrucoEvents& events) override { memory_.Observe(events); }

  const SearchBot& bot() const { return bot_; }

 private:
  SearchBot bot_;
  TableMemory memory_;
};

}  // namespace truco
