#pragma once
// Why an online match broke off for this client, as the lost-connection
// screen tells the player. None while nothing broke.

namespace truco {

enum class ConnectionLoss {
  None,
  Connection,   // the connection to the room service fell
  RoomClosed,   // the table is gone
  Replaced,     // this account took the seat on another connection
  OutOfStep,    // the table went on without this client
  Unreachable,  // coming back, the server could not be reached
  SeatRefused,  // coming back, the table did not give the seat back
  NoAnswer,     // the table or the server stopped answering
  Expired,      // the minute to take the seat back is over
};

}  // namespace truco
