#pragma once
// Where the actions of a seat come from. The controller drives the match
// state over time; whenever a seat may act (its turn, an answer to a call,
// the special hand) it prompts that seat's source, and whatever the source
// decides reaches the match through TrucoController::Submit, the one way in.
//
// Offline, seat 1 is the person (LocalSeatSource: the taps on the controls
// submit, the prompt itself does nothing), every other seat a bot
// (BotSeatSource), and chance (seat 0, kChanceSeat) the controller's own
// shuffle. Online, the seats of the other players (and the deal, on every
// client but the one that deals) take a source that submits the commands
// arriving from the table, and the controller's `onLocalAction` sends what
// the local seats did.

namespace truco {

class TrucoController;

class SeatSource {
 public:
  virtual ~SeatSource() = default;
  // `seat` may act now in controller.state(); `prompt` names this decision
  // point (TrucoController::PromptId), so an answer that comes later can
  // tell whether it is still wanted. Answer now or in a later frame through
  // controller.Submit; a prompt may also go unanswered (the state moved on).
  virtual void Prompt(TrucoController& controller, int seat, long prompt) = 0;
  // Whether the actions of this seat are taken on this device (the person's
  // taps): those are handed to onLocalAction when applied.
  virtual bool IsLocal() const { return false; }
};

// The person at this device: the controls submit, the prompt only lets them.
class LocalSeatSource final : public SeatSource {
 public:
  void Prompt(TrucoController&, int, long) override {}
  bool IsLocal() const override { return true; }
};

}  // namespace truco
