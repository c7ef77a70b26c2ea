/*
 * Takes one advert at a time through the service: Load fetches an id and a clip length, Show runs
 * the overlay, and Finish reports a skip or a completion. A non-empty adId_ is the whole "loaded"
 * state; Load sets it and Finish uses it up, so each showing needs its own Load. The caller hears
 * "watched" only when the service answers with a token.
 */
#include "platform/ads/client/StandInAds.h"

#include <boost/json.hpp>

#include "platform/ads/client/AdClipOverlay.h"
#include "platform/net/HttpClient.h"

namespace ads {
namespace json = boost::json;

namespace {

// Integers come back as decimal text, so the same helper reads the id and the clip length; any
// failure gives an empty string.
std::string Field(const std::string& body, const char* key) {
  boost::system::error_code ec;
  json::value v = json::parse(body, ec);
  if (ec || !v.is_object()) return {};
  const json::value* f = v.as_object().if_contains(key);
  if (!f) return {};
  if (f->is_string()) return std::string(f->as_string());
  if (f->is_int64()) return std::to_string(f->as_int64());
  return {};
}

}  // namespace

StandInAds::StandInAds(net::HttpClient& http, std::string baseUrl) : http_(http), baseUrl_(std::move(baseUrl)) {
  while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

StandInAds::~StandInAds() { *alive_ = false; }

void StandInAds::Post(const std::string& path, const std::string& body,
                      std::function<void(int, const std::string&)> done) {
  net::HttpClientRequest request;
  request.method = "POST";
  request.url = baseUrl_ + path;
  request.headers["content-type"] = "application/json";
  request.body = body;
  std::weak_ptr<bool> alive = alive_;
  http_.Send(std::move(request), [alive, done](const net::HttpClientResult& r) {
    // The answer may come after this object is destroyed. The weak pointer has then expired, and
    // done, which may hold this, is not called.
    if (alive.expired()) return;
    // Status 0 marks a transport failure, with the error text passed in place of the body.
    done(r.transportOk ? r.status : 0, r.transportOk ? r.body : r.error);
  });
}

void StandInAds::Load(const std::string& playerId, OnLoaded onloaded, OnFailed onfailed) {
  adId_.clear();
  Post("/ads/v1/load", json::serialize(json::object{{"playerId", playerId}}),
       [this, onloaded, onfailed](int status, const std::string& body) {
         const std::string adId = status == 200 ? Field(body, "adId") : std::string();
         if (adId.empty()) {
           if (onfailed) onfailed(status == 0 ? body : "no advert available (" + std::to_string(status) + ")");
           return;
         }
         adId_ = adId;
         // The leading "0" keeps stoll from throwing when the field is absent: "" becomes "0", and
         // "5000" becomes "05000", still 5000.
         clipMs_ = std::stoll("0" + Field(body, "clipMs"));
         if (onloaded) onloaded();
       });
}

void StandInAds::Show(OnClosed onclosed) {
  if (!IsLoaded()) {
    if (onclosed) onclosed(false, {});
    return;
  }
  onclosed_ = std::move(onclosed);
  AdClipOverlay::Open(ClipSeconds(), [this](bool watched) { Finish(watched); });
}

void StandInAds::Finish(bool watched) {
  if (!IsLoaded()) return;
  const std::string adId = adId_;
  // Cleared before any callback runs, so a second Finish for this advert stops at the check above.
  adId_.clear();
  OnClosed onclosed = std::move(onclosed_);
  onclosed_ = nullptr;
  const std::string body = json::serialize(json::object{{"adId", adId}});
  if (!watched) {
    Post("/ads/v1/skip", body, [](int, const std::string&) {});
    if (onclosed) onclosed(false, {});
    return;
  }
  Post("/ads/v1/complete", body, [onclosed](int status, const std::string& answer) {
    const std::string token = status == 200 ? Field(answer, "rewardToken") : std::string();
    if (onclosed) onclosed(!token.empty(), token);
  });
}

}  // namespace ads
