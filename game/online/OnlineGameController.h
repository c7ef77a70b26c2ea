#pragma once
// The road of one online match for this client, step by step: the guest
// sign-in on the backend, the room service's ticket and connection, the
// lobby, creating the table or joining it (by name, or a quick game), the
// waiting room (the master seats everyone and fills empty seats with bots
// on a slowing schedule), the stake taken by the backend, the match played
// in lockstep, the result reported with the match's digest and the pot
// paid by the backend. Every wait has a limit; every refusal (room full or
// closed, not enough coins, a match already under way, the server not
// answering) ends the road with the reason in words, and Cancel() leaves it
// at any step. The screens show connectingText() and error(); the headless
// client prints Line().
//
// Update(now, realNow): `now` is the match's clock (game seconds, sped up
// in tests), `realNow` the wall clock the network waits are bounded on.
// Main thread only.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/match/rules/MatchConfig.h"
#include "game/online/OnlineManager.h"
#include "game/online/OnlineTable.h"
#include "game/online/StakeLedger.h"

namespace truco {

struct OnlineGameOptions {
  std::string roomName;  // create it, or join it when it exists
  bool quick = false;    // join a random affordable table, or create one
  MatchConfig config;    // of a table this client creates
  std::string roomsUrl;
  std::string deviceId;  // the guest account's device
  std::string nickname;  // shown until the backend's name is known
  int avatar = 0;
  int level = 1;
  bool autoplay = true;
  std::uint64_t seed = 1;
  // Waiting room: the first bot after this, the i-th this / i later.
  double botScheduleSeconds = 20;
  double networkLimitSeconds = 20;  // real seconds for each network answer
  double waitingLimitSeconds = 600;  // game seconds in the waiting room
  double settleLimitSeconds = 60;    // real seconds for the pot to be paid
};

class OnlineGameController : public rooms::RoomClientListener {
 public:
  static constexpr const char* Tag = "OnlineGameController";
  enum class Step { Idle, SigningIn, Connecting, Lobby, Joining, Waiting, Staking, Playing, Reporting, Done, Failed };

  OnlineGameController(OnlineManager& manager, StakeLedger& ledger, OnlineGameOptions options);
  ~OnlineGameController() override;

  void Start(double now, double realNow);
  void Update(double now, double realNow);
  void Cancel();

  Step step() const { return step_; }
  bool over() const { return step_ == Step::Done || step_ == Step::Failed; }
  // The connecting panel's text for the current step.
  const std::string& connectingText() const { return connectingText_; }
  const std::string& error() const { return error_; }
  const OnlineTable* table() const { return table_.get(); }
  OnlineTable* table() { return table_.get(); }
  // "result=win games=1-0 team=1 seat=1 humans=2 bots=0 pot=200 coins_before=.. coins_after=.. match_digest=.. divergences=0"
  std::string Line() const;
  bool Succeeded() const;

  // --- room client callbacks -----------------------------------------------
  void OnConnectedToMaster() override;
  void OnDisconnected(rooms::DisconnectCause cause, const std::string& detail) override;
  void OnJoinedLobby() override;
  void OnRoomListUpdate(const std::vector<rooms::RoomInfo>& rooms) override;
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(const std::string& code, const std::string& message) override;
  void OnCreateRoomFailed(const std::string& code, const std::string& message) override;
  void OnJoinRandomFailed(const std::string& code, const std::string& message) override;
  void OnPlayerLeftRoom(const rooms::Player& player) override;
  void OnError(const std::string& op, const std::string& code, const std::string& message) override;

 private:
  void Go(Step step, const std::string& text);
  void Fail(const std::string& why);
  void CreateRoom(const std::string& name);
  void PickQuickRoom();
  void UpdateWaiting();
  void UpdateStaking();
  void StartTable();
  void UpdatePlaying();
  void Report();
  void Settled(const StakeAnswer& a);
  std::int64_t Stake() const;
  int HumanCount() const;

  OnlineManager& manager_;
  StakeLedger& ledger_;
  OnlineGameOptions options_;
  Step step_ = Step::Idle;
  std::string connectingText_, error_;
  double now_ = 0, realNow_ = 0, stepSince_ = 0, realSince_ = 0;
  bool awaiting_ = false;  // a backend answer is on its way
  bool listSeen_ = false;
  bool createTried_ = false;
  std::vector<rooms::RoomInfo> rooms_;
  int myView_ = 0;
  double panelOpened_ = 0;
  int botsPlanned_ = 0, botsAdded_ = 0;
  double nextBotAt_ = 0;
  std::set<std::string> usedNames_;
  std::string matchId_;
  int seatedFor_ = -1;
  bool staked_ = false;
  std::int64_t coinsBefore_ = -1, coinsAfter_ = -1, pot_ = 0;
  std::string settleState_;
  std::unique_ptr<OnlineTable> table_;
  int mySeat_ = 0, humans_ = 0, bots_ = 0;
  double nextPoll_ = 0;
};

}  // namespace truco
