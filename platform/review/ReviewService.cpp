/*
 * Hands out numbered review requests and spends them on launches, using callbacks that run before
 * the call returns. A launch checks the request, counts and records it, then opens the page if the
 * options say so.
 */
#include "platform/review/ReviewService.h"

#include <fstream>

#include "platform/engine/device/Device.h"

namespace review {
namespace {

std::unique_ptr<ReviewService>& Instance() {
  static std::unique_ptr<ReviewService> service;
  return service;
}

}  // namespace

ReviewService& ReviewService::Shared() {
  if (!Instance()) Instance() = std::make_unique<ReviewService>();
  return *Instance();
}

// Destroys the service held before, so references from Shared() end here; after a null, Shared()
// makes a default one.
void ReviewService::Install(std::unique_ptr<ReviewService> service) { Instance() = std::move(service); }

void ReviewService::RequestReviewFlow(OnInfo onsucceed, OnError) {
  ++requests_;
  auto info = std::make_shared<ReviewInfo>();
  info->id = nextId_++;
  if (onsucceed) onsucceed(std::move(info));
}

void ReviewService::LaunchReviewFlow(const std::shared_ptr<ReviewInfo>& info, OnDone onsucceed, OnError onerror) {
  if (!info) {
    if (onerror) onerror(kErrorNoRequest);
    return;
  }
  // A request serves one launch, as the store's service has it.
  if (info->id <= usedUpTo_) {
    if (onerror) onerror(kErrorUsedRequest);
    return;
  }
  // Ids rise from 1, so one mark is enough: after launching 3, ids 1 to 3 are refused.
  usedUpTo_ = info->id;
  ++launches_;
  Record();
  if (options_.openBrowser) engine::Device::OpenUrl(options_.pageUrl);
  if (onsucceed) onsucceed();
}

void ReviewService::Record() {
  if (options_.recordPath.empty()) return;
  std::ofstream out(options_.recordPath, std::ios::app);
  out << "{\"kind\":\"review_launched\",\"count\":" << launches_ << "}\n";
}

}  // namespace review
