#pragma once
// The client's copy of the room it is in: options, properties, players and
// network objects (in creation order). Changed only by the room client, on the
// main thread, as the server's messages arrive.

#include <map>
#include <string>
#include <vector>

#include "platform/rooms/client/NetworkObject.h"
#include "platform/rooms/client/Player.h"
#include "platform/rooms/protocol/Value.h"

namespace rooms {

struct ClientRoom {
  std::string name;
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  int playerTtlMs = 0;
  int emptyRoomTtlMs = 0;
  int returnTtlMs = 0;
  bool keepObjectsOfLeaver = false;
  ValueMap customProperties;
  std::vector<std::string> lobbyProperties;
  std::vector<std::string> masterKeys;  // room keys only the master may write
  int masterActor = 0;
  // The room service's signed word that this account sits here (for a stake).
  std::string seatProof;
  std::map<int, Player> players;       // by actor number
  std::vector<NetworkObject> objects;  // in creation order

  int PlayerCount() const { return static_cast<int>(players.size()); }
  const Player* FindPlayer(int actor) const {
    auto it = players.find(actor);
    return it == players.end() ? nullptr : &it->second;
  }
  const NetworkObject* FindObject(int view) const {
    for (const auto& o : objects)
      if (o.viewId == view) return &o;
    return nullptr;
  }
};

}  // namespace rooms
