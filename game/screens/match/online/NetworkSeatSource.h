#pragma once
// The seats an online table decides (the other people, the bots, the deal,
// and the local seat once its decision came back from the table), as a seat
// source of the match controller: every action the table applied goes to
// the controller in the table's order, with the numbers the table's rules
// drew, as soon as the controller waits for actions. So the screen's match
// state is the table's, action for action; an action the controller refuses
// while waiting means the two no longer agree, and is told, never skipped.

#include <cstddef>
#include <string>

#include "game/match/SeatSource.h"

namespace truco {

class OnlineTable;

class NetworkSeatSource final : public SeatSource {
 public:
  explicit NetworkSeatSource(const OnlineTable& table) : table_(table) {}

  void Prompt(TrucoController& controller, int seat, long prompt) override;
  // Hands the controller what it can take now; false once it refused one.
  bool Pump(TrucoController& controller);

  std::size_t handed() const { return next_; }
  // Set when the controller refused an action of the table.
  const std::string& error() const { return error_; }

 private:
  const OnlineTable& table_;
  std::size_t next_ = 0;
  bool pumping_ = false;
  std::string error_;
};

}  // namespace truco
