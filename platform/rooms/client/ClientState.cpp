/*
 * Turns the client's state and disconnect cause into fixed text through plain switches, returning
 * string literals that the caller must not free.
 */
#include "platform/rooms/client/ClientState.h"

namespace rooms {

const char* ClientStateName(ClientState state) {
  switch (state) {
    case ClientState::Disconnected: return "Disconnected";
    case ClientState::Connecting: return "Connecting";
    case ClientState::Authenticating: return "Authenticating";
    case ClientState::ConnectedToMaster: return "ConnectedToMaster";
    case ClientState::JoiningLobby: return "JoiningLobby";
    case ClientState::JoinedLobby: return "JoinedLobby";
    case ClientState::Joining: return "Joining";
    case ClientState::Joined: return "Joined";
    case ClientState::Leaving: return "Leaving";
    case ClientState::Disconnecting: return "Disconnecting";
  }
  // Reached only by a value outside the enumerators, such as a cast integer. With no default case,
  // a compiler that warns about switches can point out an enumerator added without a name.
  return "?";
}

const char* DisconnectCauseName(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None: return "None";
    case DisconnectCause::ClientRequest: return "ClientRequest";
    case DisconnectCause::ConnectFailed: return "ConnectFailed";
    case DisconnectCause::AuthenticationFailed: return "AuthenticationFailed";
    case DisconnectCause::ServerClosed: return "ServerClosed";
    case DisconnectCause::ConnectionLost: return "ConnectionLost";
  }
  return "?";
}

}  // namespace rooms
