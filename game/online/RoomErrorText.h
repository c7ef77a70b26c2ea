#pragma once
// What a player reads when the room service refuses a request: one sentence
// per error code of the rooms protocol, in Portuguese like every text of the
// game and translated by the tables when it is drawn. The service's own
// message is English, for the logs.

#include <string>

namespace truco {

class RoomErrorText {
 public:
  static std::string Of(const std::string& code);
};

}  // namespace truco
