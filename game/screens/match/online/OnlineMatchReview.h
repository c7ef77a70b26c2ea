#pragma once
// The review screen "OnlineMatch" (truco --screenshot F --screen
// OnlineMatch --wait 8: the local seat's turn, its clock at 00:17): the
// match screen playing an online table with no server, this client the
// master with bots at the other seats, its clocks running, so the online
// look (the turn clock, the seats' names) can be drawn and checked. Nobody
// presses for the local seat: its clock plays for it.

#include <memory>

#include "platform/engine/core/Component.h"

namespace engine {
class SceneManager;
}

namespace truco {

class OnlineTable;
class OnlineTableLink;

class OnlineMatchReview : public engine::Component {
 public:
  static constexpr const char* kName = "OnlineMatch";
  static void Register(engine::SceneManager& scenes);

  void Update() override;

 private:
  std::unique_ptr<OnlineTableLink> link_;  // outlives the table
  std::unique_ptr<OnlineTable> table_;
};

}  // namespace truco
