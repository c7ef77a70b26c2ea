#pragma once
// The routes of the grants the server decides (RewardStore): the daily
// reward, the free coins, a watched advert, opening a pack, the cup and a
// won match. docs/backend-api.md lists them with an example exchange.

#include "platform/cloud/server/BackendRoutes.h"

namespace cloud {

class RewardStore;
struct RewardOptions;

class RewardRoutes {
 public:
  static void AddTo(BackendRoutes& routes, RewardStore& store, const RewardOptions& options);
};

}  // namespace cloud
