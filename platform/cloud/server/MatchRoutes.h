#pragma once
// The routes of online matches' stakes and pots (MatchStore): taking a
// stake, reporting the result, reading where a match stands.
// docs/backend-api.md lists them with an example exchange.

#include "platform/cloud/server/BackendRoutes.h"

namespace cloud {

class MatchStore;

class MatchRoutes {
 public:
  static void AddTo(BackendRoutes& routes, MatchStore& store);
};

}  // namespace cloud
