#pragma once
// The in-app review stand-in: preparing a request and launching the review
// flow, as a phone's store service offers them. Launching opens the project's
// page (a fixed address from the options, never anything a caller passes) in
// the desktop's browser through the device's opener, and records in a
// JSON-lines file that the player was asked. Headless runs only record.
// Callbacks run inside the call (the stand-in has nothing to wait for).
// Main thread only.

#include <functional>
#include <memory>
#include <string>

namespace review {

struct ReviewOptions {
  std::string pageUrl = "https://truco.example.org/avaliar";
  // Where each launch is recorded; empty records nothing on disk.
  std::string recordPath;
  // Open the page in a browser (off in headless runs and tests).
  bool openBrowser = true;
};

// A prepared request; used up by one launch.
struct ReviewInfo {
  int id = 0;
};

class ReviewService {
 public:
  using OnInfo = std::function<void(std::shared_ptr<ReviewInfo>)>;
  using OnError = std::function<void(int code)>;
  using OnDone = std::function<void()>;

  static constexpr int kErrorNoRequest = 1;
  static constexpr int kErrorUsedRequest = 2;

  explicit ReviewService(ReviewOptions options = {}) : options_(std::move(options)) {}

  void RequestReviewFlow(OnInfo onsucceed, OnError onerror);
  void LaunchReviewFlow(const std::shared_ptr<ReviewInfo>& info, OnDone onsucceed, OnError onerror);

  int requests() const { return requests_; }
  int launches() const { return launches_; }
  const ReviewOptions& options() const { return options_; }

  // The process's service (made with default options on first use).
  static ReviewService& Shared();
  static void Install(std::unique_ptr<ReviewService> service);

 private:
  void Record();

  ReviewOptions options_;
  int requests_ = 0;
  int launches_ = 0;
  int nextId_ = 1;
  int usedUpTo_ = 0;
};

}  // namespace review
