#pragma once
// The room service's client SDK. Every call and every callback happens on the
// main thread: network work runs on an I/O thread and what it receives is
// posted to the dispatcher, which the frame loop (or a test) drains. Calls
// that make no sense in the current state (a property write outside a room)
// do nothing and return false. Headless: nothing here needs a window.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/Dispatcher.h"
#include "platform/net/IoThread.h"
#include "platform/net/WebSocketClient.h"
#include "platform/rooms/client/ClientRoom.h"
#include "platform/rooms/client/ClientState.h"
#include "platform/rooms/client/RoomClientListener.h"
#include "platform/rooms/client/RoomInfo.h"
#include "platform/rooms/client/RoomListFilter.h"
#include "platform/rooms/protocol/ClientMessage.h"
#include "platform/rooms/protocol/RoomOptions.h"

namespace boost::json {
class object;
}

namespace rooms {

struct RoomClientOptions {
  std::string localAddress;  // source address, empty for any
  int connectTimeoutMs = 5000;
  int idleTimeoutMs = 20000;  // server silent this long: connection lost
};

class RoomClient {
 public:
  // io may be shared by several clients; it must outlive them.
  RoomClient(engine::Dispatcher& dispatcher, net::IoThread& io, RoomClientOptions options = {});
  ~RoomClient();
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  void AddListener(RoomClientListener* listener);
  void RemoveListener(RoomClientListener* listener);

  // url: ws://host:port/rooms; ticket: signed by the game backend. With
  // several room nodes, a join or create the server sends to another node
  // (a redirect) is followed there with the same ticket, without callbacks
  // of its own; Url() then names that node.
  bool Connect(const std::string& url, const std::string& ticket, const std::string& nickName);
  const std::string& Url() const { return url_; }
  void Disconnect();
  // Cuts the socket without a goodbye, as a lost network would.
  void DropConnection();

  ClientState State() const { return state_; }
  bool IsConnected() const;
  bool IsConnectedAndReady() const;
  bool InLobby() const { return state_ == ClientState::JoinedLobby; }
  bool InRoom() const { return state_ == ClientState::Joined; }
  const std::string& UserId() const { return userId_; }

  const std::string& NickName() const { return nickName_; }
  void SetNickName(const std::string& nickName);

  // Joining again while in the lobby changes the filter; with the same
  // filter it does nothing and returns false (the lists keep coming).
  bool JoinLobby(const RoomListFilter& filter = {});
  bool LeaveLobby();
  // The newest matching rooms, newest first; RoomListTotal counts every
  // room that matches, shown or not.
  const std::vector<RoomInfo>& RoomList() const { return roomList_; }
  int RoomListTotal() const { return roomListTotal_; }

  // An empty name lets the server choose a unique one.
  bool CreateRoom(const std::string& name, const RoomOptions& options);
  // Joining a room this user is an inactive member of takes its actor back.
  bool JoinRoom(const std::string& name);
  // Like JoinRoom, but refused (OnJoinRoomFailed "not_member") unless this
  // user still holds an actor in the room.
  bool RejoinRoom(const std::string& name);
  bool JoinRandomRoom(const ValueMap& expectedProperties, int expectedMaxPlayers = 0);
  bool LeaveRoom();

  const ClientRoom* CurrentRoom() const { return InRoom() ? &room_ : nullptr; }
  const Player* LocalPlayer() const;
  int LocalActor() const { return InRoom() ? actor_ : 0; }
  bool IsMasterClient() const;
  const Player* MasterClient() const;
  std::vector<const Player*> PlayerList() const;  // by actor number

  bool SetRoomProperties(const ValueMap& changes);
  bool SetPlayerProperties(int actor, const ValueMap& changes);
  // Forgets a room property in this client's copy only; nothing is sent.
  void RemoveLocalRoomProperty(const std::string& key);
  bool SetRoomOpen(bool open);
  bool SetRoomVisible(bool visible);

  // Creates an object on every client and returns its view id (0 on failure).
  int Instantiate(const std::string& templateName, const ValueArray& creationData);
  bool Destroy(int viewId);
  bool TransferOwnership(int viewId, int newOwnerActor);
  const NetworkObject* FindObject(int viewId) const;

  // target Actor needs targetActor.
  bool Rpc(int viewId, const std::string& method, Target target, const ValueArray& args, int targetActor = 0);
  bool RaiseEvent(int code, const Value& content, Target target = Target::All, int targetActor = 0);

  // Sends an application ping; the round trip is then read with LastRoundTripMs.
  bool Ping();
  double LastRoundTripMs() const { return lastRoundTripMs_; }

  struct Link;

 private:
  bool OpenSocket(const std::string& url);
  // Follows a redirect: the pending request goes to the node at url.
  void FollowRedirect(const boost::json::object& message);
  bool SendMessage(ClientMessage message);
  // Create, join, rejoin and join-random: one request awaiting its room.
  bool SendJoin(ClientMessage message);
  void OnFrame(std::uint64_t generation, const std::string& text);
  void OnSocketOpen(std::uint64_t generation);
  void OnSocketClosed(std::uint64_t generation, const std::string& reason);
  void HandleMessage(const boost::json::object& message);
  void HandleJoined(const boost::json::object& message);
  void ClearRoom();
  template <typename F>
  void Notify(F&& f);

  engine::Dispatcher& dispatcher_;
  net::IoThread& io_;
  RoomClientOptions options_;
  std::shared_ptr<Link> link_;
  std::unique_ptr<net::WebSocketClient> socket_;
  std::uint64_t generation_ = 0;
  std::vector<RoomClientListener*> listeners_;

  ClientState state_ = ClientState::Disconnected;
  bool disconnectRequested_ = false;
  bool authFailed_ = false;
  bool opened_ = false;
  std::string ticket_;
  std::string nickName_;
  std::string userId_;
  std::vector<RoomInfo> roomList_;
  int roomListTotal_ = 0;
  RoomListFilter roomListFilter_;
  std::int64_t roomListVersion_ = -1;
  ClientRoom room_;
  int actor_ = 0;
  int nextViewSeq_ = 1;
  std::int64_t nextRid_ = 1;
  std::int64_t pendingJoinRid_ = 0;
  ClientOp pendingJoinOp_ = ClientOp::Join;
  ClientMessage pendingJoin_;  // as sent, for a redirect
  std::string url_;
  bool redirecting_ = false;
  int redirects_ = 0;  // followed for the pending request
  std::int64_t pingSentUs_ = 0;
  double lastRoundTripMs_ = -1;
};

}  // namespace rooms
