#pragma once
// What the game asks of an ads network for rewarded videos: load an advert,
// show it, and hear whether it was watched (with the network's reward token,
// which only the backend turns into coins) or skipped. Answers come on the
// main thread, through the dispatcher the implementation was given. A real
// ads SDK would sit behind this same interface.

#include <functional>
#include <string>

namespace ads {

class RewardedAds {
 public:
  virtual ~RewardedAds() = default;

  using OnLoaded = std::function<void()>;
  using OnFailed = std::function<void(const std::string& error)>;
  // watched: rewardToken holds the proof; skipped: it is empty.
  using OnClosed = std::function<void(bool watched, const std::string& rewardToken)>;

  // playerId: the signed-in account the reward is for.
  virtual void Load(const std::string& playerId, OnLoaded onloaded, OnFailed onfailed) = 0;
  virtual bool IsLoaded() const = 0;
  // Shows the loaded advert; onclosed once it ends or is closed.
  virtual void Show(OnClosed onclosed) = 0;
};

}  // namespace ads
