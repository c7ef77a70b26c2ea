#pragma once
// What the server answers for the grants it decides: the daily reward, the
// free coins, a watched advert, an opened pack, the cup and a won match.

#include <cstdint>
#include <string>
#include <vector>

namespace cloud {

struct RewardGrant {
  std::int64_t amount = 0;
  std::int64_t balance = 0;  // the balance after the grant
};

struct DailyRewardData {
  std::int64_t day = 0;  // 0-based day of the streak
  std::int64_t prize = 0;
  bool ready = false;
  bool restarted = false;  // this look found the streak lapsed
  std::int64_t secondsLeft = 0;
};

struct FreeCoinsData {
  std::int64_t amount = 0;
  bool ready = false;
  std::int64_t secondsLeft = 0;
};

struct PackOpenData {
  std::string itemId;
  std::vector<int> partners;
  std::int64_t remainingUses = 0;
  std::string unlockedAvatars;
};

struct CupFinishData {
  bool won = false;
  std::string prizeInstanceId;  // empty when lost
};

}  // namespace cloud
