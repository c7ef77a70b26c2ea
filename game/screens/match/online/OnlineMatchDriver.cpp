/*
 * Ties one match screen to one online table. Follow wires the two at once if the table exists;
 * otherwise it keeps a copy of the scene with controller and view switched off until Update sees
 * the table. After wiring, Update first pumps the table's new actions into the controller, then
 * sets the end panel's button, the out-of-step message, the balloons and the notices from the
 * state that leaves. When the road holds a different table, this screen stops and opens a new one.
 */
#include "game/screens/match/online/OnlineMatchDriver.h"

#include "game/match/MatchContext.h"
#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "game/online/MatchDigest.h"
#include "game/online/OnlineGameController.h"
#include "game/online/OnlineManager.h"
#include "game/online/OnlineTable.h"
#include "game/online/PlayerBehaviourOnline.h"
#include "game/screens/match/BalloonController.h"
#include "game/screens/match/ButtonsController.h"
#include "game/screens/match/InterfaceController.h"
#include "game/screens/match/MatchScene.h"
#include "game/screens/match/MatchView.h"
#include "game/screens/match/SeatView.h"
#include "game/screens/match/online/OnlineMatchEnd.h"
#include "game/screens/match/online/OnlineMatchScreen.h"
#include "game/screens/match/online/TurnClocks.h"
#include "game/util/Logg.h"
#include "platform/engine/ui/Button.h"

namespace truco {

namespace {

// The rules' seed every client of the match takes: from the master's match id.
std::uint64_t SharedSeed(const std::string& matchId) {
  // FNV-1a over the id's bytes, wrapping in 64 bits. Unlike std::hash, whose results may differ
  // between libraries, it gives the same id the same seed on every client.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : matchId) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

}  // namespace

void OnlineMatchDriver::Follow(OnlineGameController& game, MatchScene& scene) {
  game_ = &game;
  if (game.table()) return Wire(game, scene);
  // The match and its view start once the table exists.
  held_ = std::make_unique<MatchScene>(scene);
  // Both stay off so that neither runs a frame before the seats have their sources; Update enables
  // them right after wiring.
  scene.trucoController->SetEnabled(false);
  if (scene.view) scene.view->SetEnabled(false);
}

void OnlineMatchDriver::Wire(OnlineGameController& game, MatchScene& scene) {
  OnlineTable& table = *game.table();
  // From here the screen decides the local seat; the table's clock still runs.
  table.SetAutoplay(false);
  OnlineManager& manager = game.manager();
  auto& profiles = scene.trucoController->context->seatProfiles;
  profiles.clear();
  for (int seat = 1; seat <= table.state().SeatCount(); ++seat) {
    MatchContext::SeatProfile p;
    if (PlayerBehaviourOnline* o = manager.FindSeat(seat)) {
      p.bot = o->GetIsBot();
      p.nickname = p.bot ? o->GetNicknameHumanBot() : o->GetNicknameOriginal();
      p.avatar = o->GetAvatarId();
      p.level = o->GetLevel();
    }
    // A seat the manager does not find still gets an entry, as does one without a nickname: seat 3
    // becomes "Jogador 3". Skipping it would shift the later ones, since seat n is stored at index
    // n - 1.
    if (p.nickname.empty()) p.nickname = "Jogador " + std::to_string(seat);
    profiles.push_back(p);
  }
  Wire(table, scene, SharedSeed(game.matchId()), &manager.notices());
  game_ = &game;
  // Leaving an online match forfeits it; its road then reports the loss.
  OnlineGameController* road = &game;
  if (scene.buttonsController) scene.buttonsController->onLeave = [road] { road->LeaveMatch(); };
  if (interface_) gameObject()->GetOrAddComponent<OnlineMatchEnd>()->Wire(game, *controller_, *interface_, scene.view);
}

void OnlineMatchDriver::Wire(OnlineTable& table_in, MatchScene& scene, std::uint64_t seed,
                             const std::vector<std::string>* notices) {
  TrucoController& controller = *scene.trucoController;
  controller_ = &controller;
  interface_ = scene.interfaceController;
  table_ = &table_in;
  notices_ = notices;
  network_ = std::make_unique<NetworkSeatSource>(*table_);
  const int me = table_->options().mySeat;
  // The table's rules (its person's seats), shown from this client's seat.
  controller.context->config = table_->options().config;
  controller.context->localSeat = me;
  controller.context->startState = table_->startState();
  // The deal has no player behind it, so its draws come in through the chance seat, from the same
  // source and in the same order as the other seats' actions.
  controller.SetSeatSource(kChanceSeat, network_.get());
  for (int seat = 1; seat <= kMaxSeats; ++seat)
    controller.SetSeatSource(seat, seat == me ? static_cast<SeatSource*>(&local_) : network_.get());
  // The local seat's decision goes to the table, which applies it in the
  // table's order and hands it back with every other seat's.
  OnlineTable* table = table_;
  // While an earlier decision is pending, a second one is turned down here and never reaches the
  // table.
  controller.localDecider = [table](const TrucoAction& a) { return !table->DecisionPending() && table->Decide(a); };
  controller.SeedRules(seed);
  clocks_ = gameObject()->GetOrAddComponent<TurnClocks>();
  clocks_->Wire(*table_, *network_, controller, interface_);
}

void OnlineMatchDriver::Update() {
  // The copy leaves held_ before wiring, so this branch runs once per wait. The controller is
  // enabled last, when its sources and config are in place.
  if (held_ && game_ && game_->table()) {
    MatchScene scene = *held_;
    held_.reset();
    Wire(*game_, scene);
    scene.trucoController->SetEnabled(true);
    if (scene.view) scene.view->SetEnabled(true);
  }
  if (!controller_ || !network_) return;
  // Also taken when the road has no table at all. The return keeps the steps below from reading
  // table_, which the road no longer holds. reopened_ stays false if Open fails, so the next frame
  // tries again.
  if (game_ && game_->table() != table_) {
    // The road made a new table (this client came back): the screen plays that one from where it stands.
    if (!reopened_ && game_->table() && game_->step() == OnlineGameController::Step::Playing)
      reopened_ = OnlineMatchScreen::Open(*game_, autoPlayer);
    return;
  }
  network_->Pump(*controller_);
  // No rematch online: a new match is a table in the lobby.
  if (interface_ && interface_->btnRevanche && controller_->matchOver())
    interface_->btnRevanche->gameObject()->SetActive(false);
  if (broken() && !brokenTold_) {
    brokenTold_ = true;
    if (interface_)
      interface_->SendMessageNotification("Mesa fora de sincronia: a tela parou de seguir a mesa.");
  }
  ShowBalloons();
  ShowNotices();
}

bool OnlineMatchDriver::EndShown() const {
  return controller_ && controller_->matchOver() && interface_ && interface_->panelEndGame->activeInHierarchy();
}

// handed() counts accepted actions, so after a refusal it stays behind the table's list and this
// remains false.
bool OnlineMatchDriver::CaughtUp() const {
  return table_ && network_ && network_->handed() == table_->applied().size();
}

// The digests are compared last, with equal action counts on both sides: a screen that is merely a
// few actions behind would differ as well, without being wrong.
std::string OnlineMatchDriver::Mismatch() const {
  if (!table_ || !controller_) return "no online match on the screen";
  if (broken()) return network_->error();
  if (!CaughtUp())
    return "the screen applied " + std::to_string(network_->handed()) + " of the table's " +
           std::to_string(table_->applied().size()) + " actions";
  const std::string here = MatchDigest::OfState(controller_->state()), there = MatchDigest::OfState(table_->state());
  if (here != there) return "the screen's state " + here + " is not the table's " + there;
  return {};
}

// Speaks on a change of text, not on each frame it lasts. An empty text is remembered but not
// shown, so the same message sent again after a gap appears again. Slot 0 of balloons_ is unused;
// seats index it directly.
void OnlineMatchDriver::ShowBalloons() {
  for (int seat = 1; seat <= table_->state().SeatCount(); ++seat) {
    std::string text = table_->Balloon(seat);
    if (text == balloons_[size_t(seat)]) continue;
    balloons_[size_t(seat)] = text;
    SeatView* look = SeatView::Of(controller_->Seat(seat));
    if (!text.empty() && look && look->ballonController)
      look->ballonController->SendMesssageBalloon(text, float(OnlineTable::kChatShowSeconds));
  }
}

// noticesShown_ is an index into the list, so the list may grow but must not lose entries. Without
// an interface the notices count as shown and are dropped.
void OnlineMatchDriver::ShowNotices() {
  if (!notices_) return;
  for (; noticesShown_ < notices_->size(); ++noticesShown_)
    if (interface_)
      interface_->SendMessageNotification((*notices_)[noticesShown_]);
}

}  // namespace truco
