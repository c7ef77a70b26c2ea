#pragma once
// A message from a client to the room server, decoded. Which fields matter
// depends on op; the codec fills only those.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/rooms/protocol/RoomOptions.h"
#include "platform/rooms/protocol/Value.h"

namespace rooms {

constexpr int kProtocolVersion = 1;

enum class ClientOp {
  Hello, Ping, Nick, LobbyJoin, LobbyLeave, Create, Join, Rejoin, JoinRandom, Leave,
  Props, RoomState, Spawn, Destroy, Own, Rpc, Event
};

// Who receives a remote call or an event.
enum class Target { All, Others, Master, Actor };

struct ClientMessage {
  ClientOp op = ClientOp::Ping;
  std::int64_t rid = 0;  // request id, echoed in the answer or error

  // hello
  int version = kProtocolVersion;
  std::string ticket;
  // hello, nick
  std::string nick;
  // create, join, rejoin, joinRandom
  std::string roomName;
  RoomOptions options;
  ValueMap filter;          // joinRandom, lobby.join: properties that must match
  int filterMaxPlayers = 0;  // joinRandom, lobby.join: 0 = any
  int listLimit = 0;         // lobby.join: rooms per list, 0 = the server's cap
  // props: 0 for the room, else an actor number
  int actor = 0;
  ValueMap properties;  // Null values delete keys
  // roomState
  std::optional<bool> open;
  std::optional<bool> visible;
  // spawn, destroy, own, rpc
  int view = 0;
  std::string templateName;
  ValueArray data;  // spawn: creation data; rpc: arguments when encoding
  // Decoded rpc arguments and event data, checked and kept as the bytes sent,
  // for the server to relay unchanged.
  std::string relayed;
  int toActor = 0;  // own: new owner; rpc/event with Target::Actor
  std::string method;
  Target target = Target::All;
  // event
  int code = 0;
  Value content;
  // ping
  std::int64_t pingId = 0;
};

}  // namespace rooms
