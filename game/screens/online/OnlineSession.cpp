#include "game/screens/online/OnlineSession.h"

#include <chrono>

#include "game/online/ContinueOffer.h"
#include "game/online/OnlineGameController.h"
#include "game/online/OnlineManager.h"
#include "game/screens/match/online/OnlineMatchDriver.h"
#include "game/screens/match/online/OnlineMatchScreen.h"
#include "game/screens/online/ExpiringStakeLedger.h"
#include "game/state/Prefs.h"
#include "game/state/ServiceAddress.h"
#include "game/util/Logg.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/core/Time.h"
#include "platform/engine/device/Device.h"
#include "platform/net/IoThread.h"

namespace truco {

OnlineSession* OnlineSession::Open() {
  if (OnlineSession* s = Current()) return s;
  engine::Object* o = engine::Object::Create("OnlineSession");
  return o->AddComponent<OnlineSession>();
}

void OnlineSession::Close() {
  if (OnlineSession* s = Current()) {
    using Step = OnlineGameController::Step;
    // Leaving a match on purpose: the room does not keep the seat, so neither does the menu.
    if (const OnlineGameController* c = s->controller_.get();
        c && (c->step() == Step::Playing || c->step() == Step::Rejoining || c->step() == Step::Reporting))
      ContinueOffer::Clear();
    // Nothing of the road runs past this frame.
    s->controller_.reset();
    s->ledger_.reset();
    if (s->manager_) {
      if (s->manager_->client().InRoom()) s->manager_->client().LeaveRoom();
      s->manager_->client().Disconnect();
    }
    engine::Object::Destroy(s->gameObject());
  }
  OnlineManager::IsOnline = false;
}

double OnlineSession::RealNow() const {
  if (realClock) return realClock();
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count() - realStart_;
}

void OnlineSession::AwakeSingleton() {
  using Clock = std::chrono::steady_clock;
  realStart_ = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
  io_ = std::make_unique<net::IoThread>();
  io_->Start();
  manager_ = std::make_unique<OnlineManager>(engine::Engine::Current().dispatcher(), *io_);
  Restart();
}

void OnlineSession::Restart() { Restart(std::string()); }

void OnlineSession::Restart(const std::string& continueRoom) {
  controller_.reset();
  lastStep_ = -1;
  continuing_ = !continueRoom.empty();
  ledger_ = std::make_unique<ExpiringStakeLedger>(backendLedger_);
  matchStarted_ = false;
  onMatchScreen_ = false;
  endShown_ = false;
  overAt_ = -1;
  OnlineGameOptions o;
  o.browse = continueRoom.empty();
  o.continueRoom = continueRoom;
  o.roomsUrl = ServiceAddress::RoomsUrl();
  // The guest of this device when nobody signed in (the sign-in screen's).
  o.deviceId = engine::Device::UniqueIdentifier() + "_Game_Guest";
  o.nickname = Prefs::GetNickname();
  o.avatar = Prefs::GetAvatar();
  o.level = Prefs::GetLevel();
  o.autoplay = !startMatch;
  o.seed = engine::Engine::Current().random().NextU64();
  controller_ = std::make_unique<OnlineGameController>(*manager_, *ledger_, o);
  controller_->Start(engine::Time::time(), RealNow());
}

OnlineSession* OnlineSession::ContinueMatch() {
  OnlineSession* s = Current();
  if (s && s->controller_ && s->controller_->CanContinue()) {
    s->controller_->Continue();
    s->continuing_ = true;
    return s;
  }
  const std::string room = ContinueOffer::Room();
  if (room.empty()) return nullptr;
  // The road that lost the seat is gone (a restart, a new lobby): a new one to that table.
  if (!s) s = Open();
  s->Restart(room);
  return s;
}

bool OnlineSession::ContinueOffered() { return ContinueSecondsLeft() > 0; }

double OnlineSession::ContinueSecondsLeft() {
  OnlineSession* s = Current();
  if (s && s->controller_) {
    const OnlineGameController& c = *s->controller_;
    // The button waits for the connection to be gone and for the room to
    // have seen it go: a return the room takes for the same connection
    // leaves the seat in play, and the table never hands it back.
    if (c.CanContinue()) {
      const double left = c.ContinueSecondsLeft();
      const bool seen = ContinueOffer::kSeconds - left >= kContinueGraceSeconds;
      return s->manager_->client().IsConnected() || !seen ? 0 : left;
    }
    // A road under way (the seat being taken back) is not offered twice.
    if (!c.over() && c.step() != OnlineGameController::Step::Lost) return 0;
  }
  return ContinueOffer::SecondsLeft();
}

void OnlineSession::FollowLoss(int previous, int step) {
  using Step = OnlineGameController::Step;
  const bool inMatch = previous == int(Step::Playing) || previous == int(Step::Rejoining);
  // A refused way back is said in the lobby's dialog; a table that never
  // answers, or a match that broke off, on the lost-connection screen.
  const bool broke = step == int(Step::Lost) ||
                     (step == int(Step::Failed) && inMatch &&
                      (previous == int(Step::Playing) || controller_->lossKind() == ConnectionLoss::NoAnswer));
  if (!broke) return;
  engine::SceneManager& scenes = engine::Engine::Current().scenes();
  if (scenes.GetActiveScene() && scenes.GetActiveScene()->name() == "BadConnection") return;
  Logg::LogInfo("OnlineSession", "the match broke off: BadConnection");
  scenes.LoadScene("BadConnection");
}

void OnlineSession::Update() {
  if (!controller_) return;
  controller_->Update(engine::Time::time(), RealNow());
  if (!controller_) return;
  using Step = OnlineGameController::Step;
  const int step = int(controller_->step());
  const int previous = lastStep_;
  lastStep_ = step;
  if (step != previous) FollowLoss(previous, step);
  if (controller_->over()) return BackToLobby();
  if (controller_->step() != Step::Playing) return;
  // Back from a lost connection the match screen opens again on the restored table.
  if (!matchStarted_ || (step != previous && previous == int(Step::Rejoining))) {
    matchStarted_ = true;
    Logg::LogInfo("OnlineSession", "the match starts");
    if (startMatch) {
      onMatchScreen_ = true;
      startMatch(*this);
    }
  }
}

void OnlineSession::BackToLobby() {
  if (!onMatchScreen_) return;
  // A settled match whose end panel came up stays there: its button brings the lobby.
  if (const OnlineMatchDriver* d = OnlineMatchScreen::Current();
      d && d->EndShown() && controller_->step() == OnlineGameController::Step::Done)
    endShown_ = true;
  if (endShown_) return;
  const double now = engine::Time::time();
  if (overAt_ < 0) overAt_ = now;
  if (now - overAt_ < kEndShowSeconds) return;
  onMatchScreen_ = false;
  // A match that broke off is told on the lost-connection screen.
  engine::SceneManager& scenes = engine::Engine::Current().scenes();
  if (scenes.GetActiveScene() && scenes.GetActiveScene()->name() != "GameScene") return;
  // The lobby shows the result (or the error) of the road it finds over.
  scenes.LoadScene("OnlineLobby");
}

void OnlineSession::OnDestroy() {
  controller_.reset();
  ledger_.reset();
  if (manager_) {
    if (manager_->client().InRoom()) manager_->client().LeaveRoom();
    manager_->client().Disconnect();
  }
  manager_.reset();
  if (io_) io_->Stop();
  io_.reset();
  SingletonPersistance<OnlineSession>::OnDestroy();
}

}  // namespace truco
