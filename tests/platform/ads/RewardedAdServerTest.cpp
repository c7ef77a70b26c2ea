/*
 * Drives the rewarded advert server through its request handler, with no network and with the time
 * passed in by hand. The advert id from a load answer ties the later complete or skip call to that
 * advert. The reward token from a completed advert is then checked with the same secret the server
 * was given.
 */
#include "platform/ads/server/RewardedAdServer.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "platform/cloud/api/RewardToken.h"

namespace ads {
namespace {
namespace json = boost::json;

struct Answer {
  int status;
  json::object body;
};

// A body that isn't a JSON object becomes an empty one, so a later at() on it throws and fails the
// test.
Answer Call(RewardedAdServer& server, const std::string& path, const json::object& body, std::int64_t now) {
  net::HttpRequest request;
  request.method = "POST";
  request.target = path;
  request.body = json::serialize(body);
  net::HttpResponse r = server.Handle(request, now);
  json::value v = json::parse(r.body);
  return {r.status, v.is_object() ? v.as_object() : json::object{}};
}

TEST(RewardedAdServer, ATokenOnlyForAClipWatchedToItsEndAndOnlyOnce) {
  RewardedAdServer server({.rewardSecret = "s", .clipMs = 5000, .toleranceMs = 500, .tokenMs = 60000, .maxPending = 2});
  Answer ad = Call(server, "/ads/v1/load", {{"playerId", "P1"}}, 1000);
  ASSERT_EQ(ad.status, 200);
  const std::string adId(ad.body.at("adId").as_string());
  EXPECT_EQ(ad.body.at("clipMs").as_int64(), 5000);
  // Loaded at 1000, so 2000 ms have run here; at 5600 it is 4600 ms, enough for a 5000 ms clip
  // with 500 ms of tolerance.
  EXPECT_EQ(Call(server, "/ads/v1/complete", {{"adId", adId}}, 3000).status, 409);  // not to its end
  Answer done = Call(server, "/ads/v1/complete", {{"adId", adId}}, 5600);
  ASSERT_EQ(done.status, 200);
  auto claims = cloud::RewardToken::Verify(std::string(done.body.at("rewardToken").as_string()), "s", 6000);
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->playerId, "P1");
  EXPECT_EQ(claims->tokenId, adId);
  // A life of 60000 ms counted from 5600 ends at 65600, before 70000.
  EXPECT_FALSE(cloud::RewardToken::Verify(std::string(done.body.at("rewardToken").as_string()), "s", 70000));
  EXPECT_EQ(Call(server, "/ads/v1/complete", {{"adId", adId}}, 9000).status, 404);  // one token per advert

  // Skipped adverts give nothing; the oldest of too many on show gives way.
  const std::string skipped(Call(server, "/ads/v1/load", {{"playerId", "P1"}}, 0).body.at("adId").as_string());
  EXPECT_EQ(Call(server, "/ads/v1/skip", {{"adId", skipped}}, 10).status, 200);
  EXPECT_EQ(Call(server, "/ads/v1/complete", {{"adId", skipped}}, 99999).status, 404);
  const std::string a(Call(server, "/ads/v1/load", {{"playerId", "P1"}}, 0).body.at("adId").as_string());
  Call(server, "/ads/v1/load", {{"playerId", "P1"}}, 0);
  Call(server, "/ads/v1/load", {{"playerId", "P1"}}, 0);
  // The two later loads fill both pending places, so the first advert is gone: 404, though its
  // clip has long run out.
  EXPECT_EQ(Call(server, "/ads/v1/complete", {{"adId", a}}, 99999).status, 404);
  EXPECT_EQ(Call(server, "/ads/v1/load", {{"playerId", "bad id!"}}, 0).status, 400);
}

}  // namespace
}  // namespace ads
