#pragma once
// The rewarded-video service of our own, standing in for an ads network: it
// serves an advert (a clip of our own art of clipMs), and when the player
// reports it watched to its end, no sooner than the clip lasts on this
// server's clock, issues a reward token (cloud::RewardToken, signed with the
// secret it shares with the backend) that the backend pays once. It never
// pays anything itself. The adverts on show are bounded; the oldest give
// way. No sockets here; thread-safe.
//   POST /ads/v1/load     {"playerId":"..."}  -> {"adId":"...","clipMs":5000}
//   POST /ads/v1/complete {"adId":"..."}      -> {"rewardToken":"..."}
//   POST /ads/v1/skip     {"adId":"..."}      -> {}

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

namespace ads {

struct RewardedAdServerOptions {
  std::string rewardSecret;  // empty: no reward tokens are issued
  std::int64_t clipMs = 5000;
  // Latency between the clip's end on the client and the report.
  std::int64_t toleranceMs = 500;
  std::int64_t tokenMs = 10 * 60 * 1000;
  std::size_t maxPending = 10000;
};

class RewardedAdServer {
 public:
  static constexpr const char* kPathPrefix = "/ads/";

  explicit RewardedAdServer(RewardedAdServerOptions options);
  net::HttpResponse Handle(const net::HttpRequest& request, std::int64_t nowMs);

 private:
  struct Ad {
    std::string playerId;
    std::int64_t servedAt = 0;
  };

  RewardedAdServerOptions options_;
  std::mutex mutex_;
  std::map<std::string, Ad> pending_;
  std::deque<std::string> order_;
};

}  // namespace ads
