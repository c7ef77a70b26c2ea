#pragma once
// The client's session with the room service for one online table: the
// room client, the room's properties, the seat proxies (one per seat, in
// the order they were created, which is the master's seating order), the
// seat conversions from this client's server position, the game-stage
// events, and the path of every seat's calls to and from the lockstep
// table. A call that arrives before the table exists (or before the seats
// have their positions) is kept and handed over when it does, never
// dropped. Main thread only: the room client calls back through the
// dispatcher.
//
// Faults: once the match has started, a member who is cut off or leaves
// has its seats marked lost on the table, in order with the calls, and the
// master takes their proxies; a new master takes every proxy nobody here
// owns. A client coming back (BeginResync) drops what arrives until its own
// request comes back through the room, then keeps the calls for the table
// the master's answer builds, less those of the answering master, which its
// answer already holds.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/online/OnlineKeys.h"
#include "game/online/OnlineTable.h"
#include "game/online/PlayerBehaviourOnline.h"
#include "game/online/SeatRotation.h"
#include "platform/rooms/client/RoomClient.h"

namespace truco {

class OnlineManager : public rooms::RoomClientListener, public OnlineTableLink {
 public:
  static constexpr const char* Tag = "OnlineManager";
  // The application is in online mode (set by the menus).
  static inline bool IsOnline = false;
  // Calls kept for a table that does not exist yet, at most.
  static constexpr size_t kMaxPending = 4096;

  OnlineManager(engine::Dispatcher& dispatcher, net::IoThread& io);
  ~OnlineManager() override;

  rooms::RoomClient& client() { return client_; }
  const rooms::RoomClient& client() const { return client_; }
  bool IsMaster() const { return client_.IsMasterClient(); }

  // --- properties (no-ops and defaults outside a room) ---------------------
  bool SetRoomProp(const std::string& key, const rooms::Value& value);
  rooms::Value GetRoomProp(const std::string& key) const;
  bool HasRoomProp(const std::string& key) const;
  void RemoveRoomProp(const std::string& key);
  bool SetLocalPlayerProp(const std::string& key, const rooms::Value& value);
  rooms::Value GetPlayerProp(int actor, const std::string& key) const;
  int MaxPlayers() const;

  // --- seats ------------------------------------------------------------------
  // Network-creates this client's proxy of a seat (it is adopted when the
  // room confirms it); the view id, 0 when refused.
  int GenerateOnlinePlayer(const SeatIdentity& identity);
  // In creation order until every seat has a position, then by local position.
  std::vector<PlayerBehaviourOnline*> GetOnlinePlayers() const;
  std::vector<PlayerBehaviourOnline*> GetOnlinePlayersServer() const;
  std::vector<PlayerBehaviourOnline*> GetOnlineHumans() const;
  std::vector<PlayerBehaviourOnline*> GetOnlineBots() const;
  std::vector<PlayerBehaviourOnline*> GetMyPlayers() const;
  PlayerBehaviourOnline* FindSeat(int serverPos) const;
  PlayerBehaviourOnline* localPlayerBehaviourOnline() const;
  int SeatCount() const { return int(order_.size()); }
  int GetPosServer() const;
  SeatRotation Rotation() const { return SeatRotation(MaxPlayers(), GetPosServer()); }
  bool EveryPositionAssigned() const;

  // --- the master's duties -------------------------------------------------
  // "CurrentPlayers" and "nicknames" from the proxies.
  void UpdateNicknameRoomProperties();
  // Once every seat has a proxy: "serverPos" + view = creation place + 1.
  bool AssignServerPositions();

  // --- the stage ----------------------------------------------------------------
  void RaiseOnlineEvent(GameState stage);
  GameState currentGameStage = HandingCards;

  // --- the table ------------------------------------------------------------------
  // Hands the kept calls over; null detaches.
  void AttachTable(OnlineTable* table);
  void Send(int seat, const OnlineCommand& command, bool toAll) override;
  void Notice(const std::string& text) override;
  // What the player was told, newest last.
  const std::vector<std::string>& notices() const { return notices_; }

  // --- coming back ------------------------------------------------------------
  void BeginResync();
  bool Resyncing() const { return resync_ != Resync::None; }
  // The master is asked for a seat back through `view` by `senderActor`.
  std::function<void(int view, int senderActor)> onAskSync;
  // The answer to this client's request (a sync, or a refusal with its reason).
  std::function<void(const rooms::ValueArray& args)> onSyncGame;
  std::function<void(const std::string& reason)> onSyncRefused;
  PlayerBehaviourOnline* Seat(int view) const;

  // --- room client callbacks ---------------------------------------------------
  void OnNetworkInstantiate(const rooms::NetworkObject& object) override;
  void OnNetworkDestroy(const rooms::NetworkObject& object) override;
  void OnRpc(const rooms::NetworkObject& object, const std::string& method, const rooms::ValueArray& args,
             int senderActor) override;
  void OnEvent(int code, const rooms::Value& content, int senderActor) override;
  void OnJoinedRoom() override;
  void OnLeftRoom() override;
  void OnPlayerLeftRoom(const rooms::Player& player) override;
  void OnMasterClientSwitched(const rooms::Player& newMaster) override;
  void OnRoomPropertiesUpdate(const rooms::ValueMap& changed, int byActor) override;

 private:
  enum class Resync { None, AwaitEcho, Keeping };
  struct Pending {
    enum Kind { Call, SeatLost, MasterChanged } kind = Call;
    int view = 0;
    int seat = 0;  // resolved when it came, or later once the view has its position
    OnlineCommand command;
    int sender = 0;
    bool fromMaster = false;
  };
  void Enqueue(Pending p);
  void Drain();
  void Deliver(const Pending& p);
  void Adopt(const rooms::NetworkObject& object);

  rooms::RoomClient client_;
  std::map<int, std::unique_ptr<PlayerBehaviourOnline>> seats_;  // by view id
  std::vector<int> order_;                                       // view ids, creation order
  OnlineTable* table_ = nullptr;
  std::deque<Pending> pending_;
  Resync resync_ = Resync::None;
  std::vector<std::string> notices_;
  int nextView_ = 1;
};

}  // namespace truco
