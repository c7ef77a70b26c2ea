#pragma once
// Plays an online table on the match screen: wired once by
// OnlineMatchScreen, it gives the controller's seats their sources (the
// local seat the person's taps or the automatic player, every other seat
// and the deal the table through a NetworkSeatSource), hands the local
// seat's decisions to the table, which applies them in lockstep order, and
// each frame feeds the controller what the table applied, shows the quick
// messages' balloons and says on screen what the table notices (a
// divergence, a stall). The table itself is ticked by its road
// (OnlineGameController::Update). Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/match/SeatSource.h"
#include "game/match/rules/TrucoState.h"
#include "game/screens/match/online/NetworkSeatSource.h"
#include "platform/engine/core/Component.h"

namespace truco {

class InterfaceController;
class MatchScene;
class OnlineGameController;
class OnlineTable;
class TrucoController;
class TurnClocks;

class OnlineMatchDriver : public engine::Component {
 public:
  // Before the controller's first frame; `game` holds the table (or will:
  // until it does, the match waits) and outlives this screen.
  void Follow(OnlineGameController& game, MatchScene& scene);
  // The same for a table without its road: `seed` the rules' seed every
  // client shares, `notices` what to say on screen as it grows (may be null).
  void Wire(OnlineTable& table, MatchScene& scene, std::uint64_t seed, const std::vector<std::string>* notices);

  void Update() override;

  // The automatic player presses the local seat's controls (kept when the screen opens again).
  bool autoPlayer = false;

  OnlineGameController* game() const { return game_; }
  const NetworkSeatSource* network() const { return network_.get(); }
  // The table's clocks as the screen draws them.
  const TurnClocks* clocks() const { return clocks_; }
  // The controller's state stopped following the table's.
  bool broken() const { return network_ && !network_->error().empty(); }
  // The match's end panel shows.
  bool EndShown() const;
  // The screen applied every action the table applied so far.
  bool CaughtUp() const;
  // Empty when the screen's match state is the table's, value for value; otherwise how not.
  std::string Mismatch() const;

 private:
  void Wire(OnlineGameController& game, MatchScene& scene);
  void ShowBalloons();
  void ShowNotices();

  OnlineGameController* game_ = nullptr;
  TrucoController* controller_ = nullptr;
  InterfaceController* interface_ = nullptr;
  OnlineTable* table_ = nullptr;
  const std::vector<std::string>* notices_ = nullptr;
  std::unique_ptr<NetworkSeatSource> network_;
  TurnClocks* clocks_ = nullptr;
  LocalSeatSource local_;
  std::array<std::string, kMaxSeats + 1> balloons_{};
  std::size_t noticesShown_ = 0;
  bool brokenTold_ = false;
  bool reopened_ = false;
  std::unique_ptr<MatchScene> held_;  // the screen waiting for its table
};

}  // namespace truco
