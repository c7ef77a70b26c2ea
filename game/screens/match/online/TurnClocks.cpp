/*
 * Draws the countdown for the decision the table waits for: at the seat in turn, on the
 * special-hand panel or on the truco-answer panel. Every LateUpdate works out the remaining time
 * from the table's elapsed step time, so nothing is counted here that could drift from the table.
 * Each clock shows in its own phase only, and only once the controller has taken all the table's
 * actions, since until then the screen still shows an earlier step.
 */
#include "game/screens/match/online/TurnClocks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "game/online/OnlineTable.h"
#include "game/screens/match/InterfaceController.h"
#include "game/screens/match/MatchArt.h"
#include "game/screens/match/MatchStyle.h"
#include "game/screens/match/SeatView.h"
#include "game/screens/match/online/NetworkSeatSource.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;

namespace {

engine::Text* TextOf(Object* holder) {
  Object* o = holder ? holder->Find(TurnClocks::kText) : nullptr;
  return o ? o->GetComponent<engine::Text>() : nullptr;
}

// The fill is the share of time left: 15 of 20 seconds gives 0.75, and an overrun clamps to 0.
void SetFill(Object* picture, double left, double timer) {
  if (auto* ring = picture ? picture->GetComponent<engine::Image>() : nullptr)
    ring->fillAmount = float(std::clamp(left / timer, 0.0, 1.0));
}

void Show(Object* o, bool on) {
  if (o && o->activeSelf() != on) o->SetActive(on);
}

// The seconds of a panel's clock over its ring.
void AddPanelText(Object* timer) {
  if (!timer || TextOf(timer)) return;
  engine::Text* t = MatchStyle::Label(timer, TurnClocks::kText, "", 34, {0, 0}, {76, 76}, MatchColors::Cream());
  t->translate = false;
}

}  // namespace

// Rounds down and stops at zero: 17.9 gives "00:17", 75 gives "01:15", -2 gives "00:00". Minutes
// wrap at 100 to keep two digits.
std::string TurnClocks::TurnText(double left) {
  const int s = int(std::floor(std::max(0.0, left)));
  char out[16];
  std::snprintf(out, sizeof out, "%02d:%02d", s / 60 % 100, s % 60);
  return out;
}

// Rounds to the nearest second, unlike TurnText: 9.6 gives "10" and 9.4 gives "09". The clamp to
// 99 keeps it at two digits.
std::string TurnClocks::PanelText(double left) {
  char out[8];
  std::snprintf(out, sizeof out, "%02d", int(std::lround(std::clamp(left, 0.0, 99.0))));
  return out;
}

void TurnClocks::Wire(const OnlineTable& table, const NetworkSeatSource& network, TrucoController& controller,
                      InterfaceController* ui) {
  table_ = &table;
  network_ = &network;
  controller_ = &controller;
  ui_ = ui;
  if (ui_) {
    // The two panels differ in depth: this timer is a direct child, the truco one lies under
    // "Panel". Either may be null, and its clock then stays off.
    onzeTimer_ = ui_->panelOnze->Find("Timer");
    Object* panel = ui_->panelTrucar->Find("Panel");
    trucoTimer_ = panel ? panel->Find("Timer") : nullptr;
    AddPanelText(onzeTimer_);
    AddPanelText(trucoTimer_);
  }
}

bool TurnClocks::CaughtUp() const { return network_->error().empty() && network_->handed() == table_->applied().size(); }

double TurnClocks::Elapsed() const { return table_->StepElapsed(); }

void TurnClocks::LateUpdate() {
  if (!table_ || !controller_) return;
  const OnlineTableOptions& o = table_->options();
  Clocking(float(o.turnSeconds));
  if (ui_) {
    ClockingOnze(float(o.onzeSeconds));
    ClockingTruco(float(o.trucoSeconds));
  }
}

void TurnClocks::HideTurnClock(SeatView* look) {
  if (look && look->playerTurn) Show(look->playerTurn->Find(kTurnPill), false);
}

// Picks the seat in turn, resets all the others, then draws that seat's ring and time. Returns
// whether a clock is running; turnSeat_ is 0 when none is.
bool TurnClocks::Clocking(float timer) {
  const TrucoState& s = table_->state();
  int seat = 0;
  if (!table_->finished() && s.phase == TrucoPhase::Play && CaughtUp()) seat = s.CurrentSeat();
  SeatView* look = seat > 0 ? SeatView::Of(controller_->Seat(seat)) : nullptr;
  // The seat's turn marker must already be showing; otherwise this seat is reset like the rest and
  // no clock appears this frame.
  if (look && !(look->playerTurn && look->playerTurn->activeSelf())) look = nullptr;
  for (int other = 1; other <= controller_->SeatCount(); ++other) {
    SeatView* v = SeatView::Of(controller_->Seat(other));
    if (!v) continue;
    // The clock owns the ring online: full while it does not run.
    v->timed = true;
    if (v == look) continue;
    HideTurnClock(v);
    if (v->playerTurn) SetFill(v->playerTurn, 1, 1);
  }
  turnSeat_ = look ? seat : 0;
  if (!look) return false;
  Object* pill = look->playerTurn->Find(kTurnPill);
  // Created the first time a seat's clock runs, then kept and merely hidden between turns.
  if (!pill) {
    pill = Object::Create(kTurnPill, look->playerTurn);
    // Under the name plate, where nothing of the seat's lies; the local
    // portrait sits at the screen's bottom edge, so its clock goes beside it.
    const bool local = look->seat() && look->seat()->IsLocal();
    MatchStyle::Place(pill, local ? engine::Vec2{175, -40} : engine::Vec2{0, -146}, {120, 44});
    auto* back = pill->AddComponent<engine::Image>();
    back->sprite = MatchArt::Pill();
    back->type = engine::ImageType::Sliced;
    back->color = engine::Color{0.1f, 0.1f, 0.1f, 0.85f};
    back->raycastTarget = false;
    MatchStyle::Label(pill, kText, "", 28, {0, 0}, {110, 40}, MatchColors::Gold())->translate = false;
  }
  // Goes negative when the step overruns its limit; the fill and the text both clamp it.
  const double left = timer - Elapsed();
  SetFill(look->playerTurn, left, timer);
  if (engine::Text* t = TextOf(pill)) t->text = TurnText(left);
  Show(pill, true);
  return true;
}

// Runs only while this client's own seat is the one deciding on the special hand and its panel is
// open. The whole timer is hidden otherwise, so its ring needs no reset. Reads ui_ unchecked once
// the timer was found, which Wire does only with an interface.
bool TurnClocks::ClockingOnze(float timer) {
  const TrucoState& s = table_->state();
  const bool on = onzeTimer_ && ui_->panelOnze->activeSelf() && !table_->finished() &&
                  s.phase == TrucoPhase::SpecialHand && s.CurrentSeat() == table_->options().mySeat && CaughtUp();
  Show(onzeTimer_, on);
  if (!on) return false;
  const double left = timer - Elapsed();
  SetFill(onzeTimer_, left, timer);
  if (engine::Text* t = TextOf(onzeTimer_)) t->text = PanelText(left);
  return true;
}

// Works as ClockingOnze does, for the phase in which this client's seat has to answer a truco
// call. The phases exclude each other, so at most one of the clocks runs at a time.
bool TurnClocks::ClockingTruco(float timer) {
  const TrucoState& s = table_->state();
  const bool on = trucoTimer_ && ui_->panelTrucar->activeSelf() && !table_->finished() &&
                  s.phase == TrucoPhase::TrucoAnswer && s.CurrentSeat() == table_->options().mySeat && CaughtUp();
  Show(trucoTimer_, on);
  if (!on) return false;
  const double left = timer - Elapsed();
  SetFill(trucoTimer_, left, timer);
  if (engine::Text* t = TextOf(trucoTimer_)) t->text = PanelText(left);
  return true;
}

}  // namespace truco
