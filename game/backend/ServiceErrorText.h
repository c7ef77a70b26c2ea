#pragma once
// What a player reads when a call to the game services fails: one sentence
// per error code of the backend, written in Portuguese like every text of the
// game and translated by the tables when it is drawn. The service's own
// message is English for the logs and the operators; the player never reads it.

#include <string>

#include "platform/cloud/api/ApiError.h"

namespace cloud {
struct ServiceError;
}

namespace truco {

class ServiceErrorText {
 public:
  static std::string Of(cloud::ErrorCode code);
  static std::string Of(const cloud::ServiceError& error);
};

}  // namespace truco
