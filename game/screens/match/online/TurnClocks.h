#pragma once
// The clocks of an online table on the match screen: the turn clock at the
// seat on turn (its turn ring empties as the time goes, with the time left
// as "mm:ss"; a bot's turn counts down too, until its shared delay is up),
// the clock of the special-hand panel ("Timer") and the one of the truco
// answer panel ("Panel/Timer"), each with the seconds left in two digits.
//
// Only drawn: the time is the table's own (OnlineTable::StepElapsed, which
// a rejoin hands over), and what a clock that runs out does is the table's
// as well. Each frame the clocks show what the table's decision under way
// is, and only once the screen shows that decision (caught up with the
// table, its marker or panel up); anything else hides them, so a new turn,
// a closed panel or a decision taken puts them away at once. Main thread only.

#include <string>

#include "platform/engine/core/Component.h"

namespace engine {
class Object;
class Text;
}  // namespace engine

namespace truco {

class InterfaceController;
class NetworkSeatSource;
class OnlineTable;
class SeatView;
class TrucoController;

class TurnClocks : public engine::Component {
 public:
  // Panel clocks' text and the turn clock's pill, by name under their picture.
  static constexpr const char* kText = "txtTimer";
  static constexpr const char* kTurnPill = "TurnClock";

  void Wire(const OnlineTable& table, const NetworkSeatSource& network, TrucoController& controller,
            InterfaceController* ui);
  void LateUpdate() override;

  // "mm:ss" of the seconds left, whole seconds down (19.95 -> "00:19").
  static std::string TurnText(double left);
  // The seconds left, rounded, in two digits.
  static std::string PanelText(double left);

  // The seat whose turn clock shows now (0 none), and its text.
  int turnSeat() const { return turnSeat_; }

 private:
  // One frame of each clock; false when it does not show now.
  bool Clocking(float timer);
  bool ClockingOnze(float timer);
  bool ClockingTruco(float timer);
  void HideTurnClock(SeatView* look);
  bool CaughtUp() const;
  double Elapsed() const;

  const OnlineTable* table_ = nullptr;
  const NetworkSeatSource* network_ = nullptr;
  TrucoController* controller_ = nullptr;
  InterfaceController* ui_ = nullptr;
  engine::Object* onzeTimer_ = nullptr;
  engine::Object* trucoTimer_ = nullptr;
  int turnSeat_ = 0;
};

}  // namespace truco
