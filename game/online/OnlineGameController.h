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
// Faults: a person cut off mid-match is played by a bot on every table
// (OnlineTable); a new master takes over its duties. A client whose
// connection was lost goes to the lost-connection step: it gives up, or
// (continueAfterDrop, the menu's continue button) comes back within
// continueLimitSeconds of the loss, joins the room again and asks the
// master for its seat; the master gives it back only to the seat's own
// account, and answers with its whole table.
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
#include "game/online/ConnectionLoss.h"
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
  // A lost seat can be taken back this long after the loss (the room keeps
  // a cut member's place as long).
  double continueLimitSeconds = 60;
  // Test faults (the headless flags): cut this client's connection when hand
  // dropHand's trick dropTrick is under way, come back through the continue
  // flow, or leave for good when hand quitHand is dealt.
  int dropHand = 0, dropTrick = 1;
  bool continueAfterDrop = false;
  int quitHand = 0;
  // The menu's continue button after a restart: go straight back to this
  // table's match (never create it, never browse), as the continue flow does.
  std::string continueRoom;
  // The lobby screen: stay in the lobby until the player picks a table
  // (JoinTable, CreateTable, QuickGame); a refusal to join brings the road
  // back to the lobby with refusal() set instead of ending it.
  bool browse = false;
};

class OnlineGameController : public rooms::RoomClientListener {
 public:
  static constexpr const char* Tag = "OnlineGameController";
  enum class Step {
    Idle, SigningIn, Connecting, Lobby, Joining, Waiting, Staking, Playing, Reporting, Done, Failed,
    Lost,       // the connection is gone; coming back, or giving up
    Rejoining,  // back in the room, waiting for the master's table
  };

  OnlineGameController(OnlineManager& manager, StakeLedger& ledger, OnlineGameOptions options);
  ~OnlineGameController() override;

  void Start(double now, double realNow);
  void Update(double now, double realNow);
  void Cancel();

  // --- the lobby screen's choices (browse mode, in the lobby) --------------
  enum class QuickResult { Joining, NoTable, NoFunds, NotReady };
  bool JoinTable(const std::string& name);
  bool CreateTable(const MatchConfig& config);
  // Joins a random affordable open table; NoTable: none, so the player may
  // create one; NoFunds: fewer than 200 coins.
  QuickResult QuickGame();
  // In the lobby, waiting for the player's choice.
  bool Browsing() const { return step_ == Step::Lobby && lobbyJoined_; }
  // The coins the backend holds (the sign-in's, refreshed in the lobby).
  std::int64_t Coins() const;
  // Why the last choice was refused (browse mode); cleared by the next.
  const std::string& refusal() const { return refusal_; }
  // The stake the balance did not cover in that refusal (0: another reason).
  std::int64_t refusedStake() const { return refusedStake_; }
  // Leaves the table being joined or waited at, back to the lobby (browse mode).
  void LeaveTable();
  // The person leaves the match under way for good: its stake stays in the
  // pot and the road reports the loss. False when no match is being played.
  bool LeaveMatch();
  // Every choice from the lobby is refused with this reason when set (a test's switch).
  static inline bool testNoFunds = false;

  Step step() const { return step_; }
  bool over() const { return step_ == Step::Done || step_ == Step::Failed; }
  // The connecting panel's text for the current step.
  const std::string& connectingText() const { return connectingText_; }
  const std::string& error() const { return error_; }
  const OnlineTable* table() const { return table_.get(); }
  OnlineManager& manager() const { return manager_; }
  // The table's variant, size and best-of as the room holds them (in the room).
  MatchConfig RoomConfig() const;
  // The match's id, the master's (set from the stake on).
  const std::string& matchId() const { return matchId_; }
  OnlineTable* table() { return table_.get(); }
  // "result=win games=1-0 team=1 seat=1 humans=2 bots=0 pot=200 coins_before=.. coins_after=.. match_digest=.. divergences=0"
  std::string Line() const;
  bool Succeeded() const;
  // The seat was taken back / the table rebuilt from the master's.
  bool rejoined() const { return rejoined_; }
  bool resynced() const { return resynced_; }
  bool quit() const { return quit_; }
  // Real seconds from the rejoin's request to the table back (-1 none).
  double resyncSeconds() const { return resyncSeconds_; }
  // The continue button: the seat can still be taken back.
  bool CanContinue() const;
  void Continue();
  // Why the match broke off (None while it did not); kept once the road fails.
  ConnectionLoss lossKind() const { return lossKind_; }
  // Seconds left to take the seat back (0 when it cannot be).
  double ContinueSecondsLeft() const;
  // The settled match as the backend holds it (-1 / 0 until known).
  std::int64_t coinsBefore() const { return coinsBefore_; }
  std::int64_t coinsAfter() const { return coinsAfter_; }
  std::int64_t pot() const { return pot_; }
  // "paid" or "refunded" once settled.
  const std::string& settleState() const { return settleState_; }
  int mySeat() const { return mySeat_; }

  // --- room client callbacks -----------------------------------------------
  void OnConnectedToMaster() override;
  void OnDisconnected(rooms::DisconnectCause cause, const std::string& detail) override;
  void OnJoinedLobby() override;
  void OnRoomListUpdate(const std::vector<rooms::RoomInfo>& rooms) override;
  void OnJoinedRoom() override;
  void OnLeftRoom() override;
  void OnJoinRoomFailed(const std::string& code, const std::string& message) override;
  void OnCreateRoomFailed(const std::string& code, const std::string& message) override;
  void OnJoinRandomFailed(const std::string& code, const std::string& message) override;
  void OnPlayerLeftRoom(const rooms::Player& player) override;
  void OnMasterClientSwitched(const rooms::Player& newMaster) override;
  void OnError(const std::string& op, const std::string& code, const std::string& message) override;

 private:
  void Go(Step step, const std::string& text);
  void Fail(const std::string& why);
  // Browse mode: back to the lobby with the reason; otherwise Fail.
  void Refuse(const std::string& why);
  void ConnectRooms();
  void NoFunds(std::int64_t stake);
  std::vector<const rooms::RoomInfo*> QuickCandidates(const std::vector<rooms::RoomInfo>& rooms) const;
  void EnterLobby();
  void CreateRoom(const std::string& name);
  void PickQuickRoom();
  void UpdateWaiting();
  void UpdateStaking();
  void StartTable();
  void UpdatePlaying();
  void Report();
  void Settled(const StakeAnswer& a);
  void Lose(const std::string& why, ConnectionLoss kind = ConnectionLoss::Connection);
  // Fail, with the reason the lost-connection screen gives.
  void FailMatch(ConnectionLoss kind, const std::string& why);
  void BeginRejoin();
  void AskSync();
  void UpdateRejoining();
  void CheckFaultFlags();
  void Quit();
  void AnswerAsk(int view, int senderActor);
  void Resynced(const rooms::ValueArray& args);
  void MoveSeat(int seat, int view);
  OnlineTableOptions TableOptions();
  bool HoldsSeat() const;
  std::int64_t Stake() const;
  int HumanCount() const;
  // This client's seat as the table shows it (joining, or back after a cut).
  SeatIdentity MySeatIdentity() const;

  OnlineManager& manager_;
  StakeLedger& ledger_;
  OnlineGameOptions options_;
  Step step_ = Step::Idle;
  std::string connectingText_, error_;
  double now_ = 0, realNow_ = 0, stepSince_ = 0, realSince_ = 0;
  bool awaiting_ = false;  // a backend answer is on its way
  bool listSeen_ = false;
  bool createTried_ = false;
  bool lobbyJoined_ = false;
  std::int64_t balance_ = -1;
  std::string refusal_;
  std::int64_t refusedStake_ = 0;
  // Answers that come back after this controller is gone find it expired.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::vector<rooms::RoomInfo> rooms_;
  int myView_ = 0;
  double panelOpened_ = 0;
  int botsPlanned_ = 0, botsAdded_ = 0;
  int removedBot_ = 0;  // a bot's view on its way out (one seat too many)
  double nextBotAt_ = 0;
  std::set<std::string> usedNames_;
  std::string matchId_;
  int seatedFor_ = -1;
  bool staked_ = false;
  std::int64_t coinsBefore_ = -1, coinsAfter_ = -1, pot_ = 0;
  std::string settleState_;
  std::unique_ptr<OnlineTable> table_;
  int mySeat_ = 0, humans_ = 0, bots_ = 0;
  std::string roomName_;
  bool dropped_ = false, rejoining_ = false, rejoined_ = false, resynced_ = false, quit_ = false;
  double lostAt_ = -1, askedAt_ = -1, askAgainAt_ = -1, resyncSeconds_ = -1;
  int askedMaster_ = 0;
  std::string loss_;
  ConnectionLoss lossKind_ = ConnectionLoss::None;
  double nextPoll_ = 0;
  static constexpr double kAliveSeconds = 5;
  double nextAlive_ = 0;
};

}  // namespace truco
