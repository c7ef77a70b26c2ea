/*
 * Answers three POST routes over a mutex-guarded table of adverts on show, keyed by random id.
 * Load adds an entry with the player and the time served; skip and a successful complete remove
 * it. The token is made for the player stored at load, and the elapsed time comes from the
 * caller's clock, so the complete request supplies nothing but the id. A queue of ids in serving
 * order decides which entries give way.
 */
#include "platform/ads/server/RewardedAdServer.h"

#include <boost/json.hpp>

#include <openssl/rand.h>

#include "platform/cloud/api/RewardToken.h"

namespace ads {
namespace json = boost::json;

namespace {

// Twelve random bytes become 24 hex digits, which fits the 32-byte limit applied when the id comes
// back. An empty result means the random generator failed.
std::string RandomId() {
  unsigned char bytes[12];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  static const char* kHex = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return id;
}

bool PlainId(const std::string& text, size_t maxBytes) {
  if (text.empty() || text.size() > maxBytes) return false;
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string Field(const json::object& o, const char* key) {
  const json::value* v = o.if_contains(key);
  return v && v->is_string() ? std::string(v->as_string()) : std::string();
}

}  // namespace

RewardedAdServer::RewardedAdServer(RewardedAdServerOptions options) : options_(std::move(options)) {}

net::HttpResponse RewardedAdServer::Handle(const net::HttpRequest& request, std::int64_t now) {
  if (request.method != "POST") return net::HttpResponse::Error(405, "method_not_allowed", "POST only");
  boost::system::error_code ec;
  // A body over 4096 bytes is replaced by an empty one, which does not parse, so it gets the same
  // 400 as malformed JSON.
  json::value parsed = json::parse(request.body.size() <= 4096 ? request.body : std::string(), ec);
  if (ec || !parsed.is_object()) return net::HttpResponse::Error(400, "invalid_json", "Body must be a JSON object");
  const json::object& body = parsed.as_object();

  if (request.target == "/ads/v1/load") {
    const std::string player = Field(body, "playerId");
    if (!PlainId(player, 32)) return net::HttpResponse::Error(400, "invalid_request", "playerId is required");
    const std::string adId = RandomId();
    if (adId.empty()) return net::HttpResponse::Error(503, "no_fill", "No advert available");
    std::lock_guard lock(mutex_);
    // Finished adverts leave stale ids in the order; they go first.
    while (!order_.empty() && (pending_.size() >= options_.maxPending || order_.size() > 2 * options_.maxPending)) {
      // Erasing an id that has already finished changes nothing, and the loop moves on to the
      // next. With maxPending at 10000, such leftovers are trimmed once the queue exceeds 20000
      // ids.
      pending_.erase(order_.front());
      order_.pop_front();
    }
    pending_[adId] = {player, now};
    order_.push_back(adId);
    return net::HttpResponse::Json(200, json::serialize(json::object{{"adId", adId}, {"clipMs", options_.clipMs}}));
  }

  const std::string adId = Field(body, "adId");
  if (!PlainId(adId, 32)) return net::HttpResponse::Error(400, "invalid_request", "adId is required");
  // Held from the lookup to the erase, so two simultaneous reports of one advert cannot both earn
  // a token.
  std::lock_guard lock(mutex_);
  auto found = pending_.find(adId);
  if (found == pending_.end()) return net::HttpResponse::Error(404, "unknown_ad", "No such advert on show");
  if (request.target == "/ads/v1/skip") {
    pending_.erase(found);
    return net::HttpResponse::Json(200, "{}");
  }
  if (request.target != "/ads/v1/complete") return net::HttpResponse::Error(404, "not_found", "no such route");
  // With the default options, an advert served at 100000 is refused while now is below 104500. The
  // entry stays after a refusal, so a later report can still succeed.
  if (now + options_.toleranceMs < found->second.servedAt + options_.clipMs) {
    return net::HttpResponse::Error(409, "not_watched", "The advert was not watched to its end");
  }
  if (options_.rewardSecret.empty()) return net::HttpResponse::Error(503, "no_rewards", "Rewards are switched off");
  const std::string token = cloud::RewardToken::Issue({adId, found->second.playerId, now + options_.tokenMs},
                                                      options_.rewardSecret);
  pending_.erase(found);  // one token per advert
  return net::HttpResponse::Json(200, json::serialize(json::object{{"rewardToken", token}}));
}

}  // namespace ads
