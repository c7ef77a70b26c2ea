#pragma once
// One download of this week's and last week's boards.

#include <memory>
#include <vector>

#include "game/backend/RankEntry.h"
#include "game/util/DateTimeExtensions.h"

namespace truco {

class RankingCache {
 public:
  std::vector<std::shared_ptr<RankEntry>> currentEntries;
  std::vector<std::shared_ptr<RankEntry>> lastEntries;
  DateTime nextReset{};
  int version = -1;

  // Both boards hold entries and every entry's avatar has been fetched.
  bool AllAvatarsCached() const;
};

}  // namespace truco
