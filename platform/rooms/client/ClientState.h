#pragma once
// Where a room client stands, and why it lost its connection.

namespace rooms {

enum class ClientState {
  Disconnected,
  Connecting,      // socket and handshake
  Authenticating,  // hello sent, waiting for the welcome
  ConnectedToMaster,
  JoiningLobby,
  JoinedLobby,
  Joining,         // create, join or join-random sent
  Joined,
  Leaving,
  Disconnecting,
};

enum class DisconnectCause {
  None,
  ClientRequest,     // Disconnect() was called
  ConnectFailed,     // no connection could be made
  AuthenticationFailed,
  ServerClosed,      // the server closed the connection
  ConnectionLost,    // the socket broke or timed out
};

const char* ClientStateName(ClientState state);
const char* DisconnectCauseName(DisconnectCause cause);

}  // namespace rooms
