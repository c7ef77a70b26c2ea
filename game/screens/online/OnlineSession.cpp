#include "game/screens/online/OnlineSession.h"

#include <chrono>

#include "game/online/OnlineGameController.h"
#include "game/online/OnlineManager.h"
#include "game/screens/online/ExpiringStakeLedger.h"
#include "game/state/Prefs.h"
#include "game/state/ServiceAddress.h"
#include "game/util/Logg.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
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

void OnlineSession::Restart() {
  controller_.reset();
  ledger_ = std::make_unique<ExpiringStakeLedger>(backendLedger_);
  matchStarted_ = false;
  OnlineGameOptions o;
  o.browse = true;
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

void OnlineSession::Update() {
  if (!controller_) return;
  controller_->Update(engine::Time::time(), RealNow());
  if (controller_ && controller_->step() == OnlineGameController::Step::Playing && !matchStarted_) {
    matchStarted_ = true;
    Logg::LogInfo("OnlineSession", "the match starts");
    if (startMatch) startMatch(*this);
  }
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
