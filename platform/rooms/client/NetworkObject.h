#pragma once
// An object created through the room, with the same view id on every client.

#include <string>

#include "platform/rooms/protocol/Value.h"

namespace rooms {

struct NetworkObject {
  int viewId = 0;
  std::string templateName;
  ValueArray creationData;
  int ownerActor = 0;  // 0: no owner (its owner left and the room kept it)
  int creatorActor = 0;
  std::string creatorUser;  // the creator's account id, stamped by the server
};

}  // namespace rooms
