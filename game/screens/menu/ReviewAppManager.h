#pragma once
// Asks the platform's review service for a review: a request is prepared in
// advance (when the rating panel shows) and used up by one launch. A launch
// without a prepared request shows the spinner while one is prepared. Every
// wait for the service has a limit. Main thread only.

#include <memory>

#include "platform/engine/core/Singleton.h"
#include "platform/engine/core/Task.h"

namespace review {
struct ReviewInfo;
}

namespace truco {

class ReviewAppManager : public engine::SingletonPersistanceAuto<ReviewAppManager> {
 public:
  static constexpr const char* Tag = "ReviewAppManager";
  static constexpr double kServiceSeconds = 10;

  std::shared_ptr<review::ReviewInfo> playReviewInfo;

  void DoRequestReviewInfo();
  void DoLaunchReview();
  static bool IsLoadedReviewInfo();

 private:
  engine::Task RequestReviewInfo();
  engine::Task LaunchReview();
};

}  // namespace truco
