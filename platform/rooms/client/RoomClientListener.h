#pragma once
// Callbacks of the room client, all on the main thread (from the dispatcher's
// drain). Override the ones you need. A player who loses the connection is
// reported by OnPlayerLeftRoom with isInactive set; if it does not come back
// within the room's player time to live, OnPlayerLeftRoom comes again with
// isInactive clear. A returning player is reported by OnPlayerEnteredRoom.

#include <string>
#include <vector>

#include "platform/rooms/client/ClientState.h"
#include "platform/rooms/client/NetworkObject.h"
#include "platform/rooms/client/Player.h"
#include "platform/rooms/client/RoomInfo.h"
#include "platform/rooms/protocol/Value.h"

namespace rooms {

class RoomClientListener {
 public:
  virtual ~RoomClientListener() = default;

  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(DisconnectCause /*cause*/, const std::string& /*detail*/) {}
  virtual void OnJoinedLobby() {}
  virtual void OnLeftLobby() {}
  // A new room list: every room in it, then the ones that left it (closed,
  // hidden, or pushed out by newer ones), marked removedFromList.
  virtual void OnRoomListUpdate(const std::vector<RoomInfo>& /*rooms*/) {}
  virtual void OnCreatedRoom() {}
  virtual void OnCreateRoomFailed(const std::string& /*code*/, const std::string& /*message*/) {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRoomFailed(const std::string& /*code*/, const std::string& /*message*/) {}
  virtual void OnJoinRandomFailed(const std::string& /*code*/, const std::string& /*message*/) {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEnteredRoom(const Player& /*player*/) {}
  virtual void OnPlayerLeftRoom(const Player& /*player*/) {}
  virtual void OnMasterClientSwitched(const Player& /*newMaster*/) {}
  virtual void OnRoomPropertiesUpdate(const ValueMap& /*changed*/, int /*byActor*/) {}
  virtual void OnPlayerPropertiesUpdate(const Player& /*player*/, const ValueMap& /*changed*/, int /*byActor*/) {}
  virtual void OnNicknameChanged(const Player& /*player*/) {}
  virtual void OnNetworkInstantiate(const NetworkObject& /*object*/) {}
  virtual void OnNetworkDestroy(const NetworkObject& /*object*/) {}
  virtual void OnOwnershipTransferred(const NetworkObject& /*object*/, int /*previousOwner*/) {}
  virtual void OnRpc(const NetworkObject& /*object*/, const std::string& /*method*/, const ValueArray& /*args*/,
                     int /*senderActor*/) {}
  virtual void OnEvent(int /*code*/, const Value& /*content*/, int /*senderActor*/) {}
  // A request the server refused (not allowed, limits, bad message...).
  virtual void OnError(const std::string& /*op*/, const std::string& /*code*/, const std::string& /*message*/) {}
};

}  // namespace rooms
