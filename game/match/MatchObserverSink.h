#pragma once
// Hands the state's events to a MatchObserver, in the observer's terms
// (card strings, the call's name, the dealt hands read from the state).

#include "game/match/MatchObserver.h"
#include "game/match/rules/OfflineTable.h"

namespace truco {

class MatchObserverSink final : public TrucoEventSink {
 public:
  explicit MatchObserverSink(MatchObserver& observer) : observer_(observer) {}
  void OnEvent(const TrucoEvent& event, const TrucoState& state) override;

 private:
  MatchObserver& observer_;
};

}  // namespace truco
