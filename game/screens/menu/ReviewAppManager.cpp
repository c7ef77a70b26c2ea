/*
 * Prepares a review request and spends it on a launch, both as coroutines that poll a shared flag
 * with a time limit. RequestReviewInfo leaves its result in playReviewInfo. LaunchReview takes it
 * from there, or awaits a new request behind the spinner when there is none.
 */
#include "game/screens/menu/ReviewAppManager.h"

#include <string>

#include "game/screens/LoadSpinManager.h"
#include "game/util/Logg.h"
#include "platform/review/ReviewService.h"

namespace truco {

// HasInstance is asked first, so a mere query does not call instance() when there is no manager.
bool ReviewAppManager::IsLoadedReviewInfo() {
  return HasInstance() && instance()->playReviewInfo != nullptr;
}

void ReviewAppManager::DoRequestReviewInfo() { StartTask(RequestReviewInfo()); }

void ReviewAppManager::DoLaunchReview() { StartTask(LaunchReview()); }

engine::Task ReviewAppManager::RequestReviewInfo() {
  Logg::LogInfo(Tag, "RequestingReviewInfo start");
  // Shared with both callbacks, because they may run after the wait below has ended.
  auto done = std::make_shared<bool>(false);
  review::ReviewService::Shared().RequestReviewFlow(
      [this, done](std::shared_ptr<review::ReviewInfo> info) {
        *done = true;
        // An answer that comes after the limit is still kept here, ready for the next launch.
        playReviewInfo = std::move(info);
        Logg::LogInfo(Tag, "RequestingReviewInfo succeed");
      },
      [done](int code) {
        *done = true;
        Logg::LogError(Tag, "RequestingReviewObject failed error=" + std::to_string(code));
      });
  std::function<bool()> answered = [done] { return *done; };
  // The service may never answer; a request that did not come is simply absent.
  for (double waited = 0; !answered() && waited < kServiceSeconds; waited += 0.1) co_await engine::WaitForSeconds(0.1);
}

engine::Task ReviewAppManager::LaunchReview() {
  Logg::LogInfo(Tag, "LaunchingReview start");
  bool spinner = false;
  if (!playReviewInfo) {
    spinner = true;
    LoadSpinManager::Show();
    co_await RequestReviewInfo();
  }
  // Tested again because the request just awaited may have failed or timed out. The spinner must
  // go on this way out too.
  if (!playReviewInfo) {
    Logg::LogError(Tag, "LaunchingReview failed playReviewInfo is null");
    if (spinner) LoadSpinManager::Hide();
    co_return;
  }
  // Taken out of the field before the launch, so a second launch prepares a new request and does
  // not reuse this one.
  std::shared_ptr<review::ReviewInfo> info = std::move(playReviewInfo);
  playReviewInfo = nullptr;
  auto done = std::make_shared<bool>(false);
  review::ReviewService::Shared().LaunchReviewFlow(
      info,
      [done] {
        *done = true;
        Logg::LogInfo(Tag, "LaunchingReview finish");
      },
      [done](int code) {
        *done = true;
        Logg::LogError(Tag, "LaunchingReview failed error=" + std::to_string(code));
      });
  std::function<bool()> answered = [done] { return *done; };
  for (double waited = 0; !answered() && waited < kServiceSeconds; waited += 0.1) co_await engine::WaitForSeconds(0.1);
  // Hidden only if this launch showed it. After a prepared request no spinner was raised.
  if (spinner) LoadSpinManager::Hide();
}

}  // namespace truco
