#pragma once
// Our own rewarded-video service (RewardedAdServer, at the game services'
// address): an advert is a full-screen clip of our own art with a countdown
// and a close button that appears at its end (AdClipOverlay). Closing it
// after the end asks the service for the reward token; closing it before
// reports it skipped. Main thread only; answers arrive through the
// HttpClient's dispatcher.

#include <memory>
#include <string>

#include "platform/ads/client/RewardedAds.h"

namespace net {
class HttpClient;
}

namespace ads {

class StandInAds : public RewardedAds {
 public:
  // baseUrl like "http://127.0.0.1:8080".
  StandInAds(net::HttpClient& http, std::string baseUrl);
  ~StandInAds() override;

  void Load(const std::string& playerId, OnLoaded onloaded, OnFailed onfailed) override;
  bool IsLoaded() const override { return !adId_.empty(); }
  void Show(OnClosed onclosed) override;

  // The clip on show ends (watched) or is closed early (skipped); the
  // overlay calls these, and so may a headless run.
  void Finish(bool watched);
  double ClipSeconds() const { return clipMs_ / 1000.0; }

 private:
  void Post(const std::string& path, const std::string& body,
            std::function<void(int status, const std::string& body)> done);

  net::HttpClient& http_;
  std::string baseUrl_;
  std::string adId_;
  long long clipMs_ = 0;
  OnClosed onclosed_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ads
