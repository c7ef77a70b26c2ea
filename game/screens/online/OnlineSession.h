#pragma once
// The windowed road of online matches, kept across screen loads: the room
// service's connection (its I/O thread and the OnlineManager), the
// backend's stake ledger and the OnlineGameController in browse mode,
// stepped every frame on the game clock and the real one. The lobby opens
// it; going back to the menu closes it. A road that ends (the player
// cancelled, the connection fell) is replaced by Restart(), which keeps a
// connection still alive.
//
// A match that breaks off (the connection falls, the table goes on without
// this client, a lost room, a table that never gives the state back) loads
// the "BadConnection" screen; the end of a match never does. While the
// seat can be taken back the session stays for the menu's continue
// button (ContinueMatch), which goes back through the lobby's connecting
// panel into the match. Main thread only.

#include <functional>
#include <memory>

#include "game/online/BackendStakeLedger.h"
#include "platform/engine/core/Singleton.h"

namespace net {
class IoThread;
}

namespace truco {

class ExpiringStakeLedger;
class OnlineGameController;
class OnlineManager;

class OnlineSession : public engine::SingletonPersistance<OnlineSession> {
 public:
  // The session, opened (signing in and connecting) when there is none.
  static OnlineSession* Open();
  // Leaves the table and the room service; the session goes at the frame's end.
  static void Close();
  // The open session, or null (never searched for: safe while screens go).
  static OnlineSession* Current() { return HasInstance() ? instance() : nullptr; }

  OnlineGameController* controller() { return controller_.get(); }
  OnlineManager* manager() { return manager_.get(); }
  // A new road from the lobby.
  void Restart();
  // A road straight back to `continueRoom`'s match (the continue button
  // after the road that lost it is gone); empty: Restart().
  void Restart(const std::string& continueRoom);
  // The menu's continue button: takes the lost seat back, on this session's
  // road when it can, else on a new road to the stored table. The session
  // going back, or null when there is nothing to go back to.
  static OnlineSession* ContinueMatch();
  // Whether the menu offers to go back to a match, and for how long.
  static bool ContinueOffered();
  static double ContinueSecondsLeft();
  // How long after the loss the button first shows.
  static constexpr double kContinueGraceSeconds = 1.5;
  // The match of this road began.
  bool matchStarted() const { return matchStarted_; }
  // The road is the continue button's, on its way back to a match.
  bool continuing() const { return continuing_; }

  // Where a started match goes: the match screen for the joined table
  // (GameScreens sets it). Unset, the lobby follows the match itself and
  // the automatic player plays the seat. Once the match's road is over the
  // session brings the lobby back, which shows the result, unless the match
  // screen's end panel shows the settled match (its button goes back).
  static inline std::function<void(OnlineSession&)> startMatch;
  // Seconds the last cards stay on the match screen before the lobby comes
  // back (the end panel did not show, or the road failed).
  static constexpr double kEndShowSeconds = 5;
  // The real clock the network waits are bounded on; unset, the steady clock.
  static inline std::function<double()> realClock;

  void Update() override;

 protected:
  void AwakeSingleton() override;
  void OnDestroy() override;

 private:
  double RealNow() const;
  // Once the match shown on the match screen is over, the lobby again.
  void BackToLobby();
  // The lost-connection screen when the road broke off mid-match.
  void FollowLoss(int previous, int step);

  std::unique_ptr<net::IoThread> io_;
  std::unique_ptr<OnlineManager> manager_;
  BackendStakeLedger backendLedger_;
  std::unique_ptr<ExpiringStakeLedger> ledger_;
  std::unique_ptr<OnlineGameController> controller_;
  bool matchStarted_ = false;
  bool continuing_ = false;
  int lastStep_ = -1;
  bool onMatchScreen_ = false;
  bool endShown_ = false;  // the match screen's end panel showed the settled match
  double overAt_ = -1;
  double realStart_ = 0;
};

}  // namespace truco
