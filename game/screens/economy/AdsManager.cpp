/*
 * Runs the rewarded-advert cycle over one connection held in a function-local static: load, show,
 * redeem the token, load again. Connect must come first, because until then Ads() is null and both
 * LoadRewardedAd and ShowRewardVideo return early. Callbacks carry the state forward through the
 * static fields `busy` and `lastResult`, and the video button follows the load's outcome.
 */
#include "game/screens/economy/AdsManager.h"

#include "game/backend/BackendManager.h"
#include "game/economy/RewardClaims.h"
#include "game/util/Logg.h"
#include "platform/ads/client/StandInAds.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/net/HttpClient.h"
#include "platform/net/IoThread.h"

namespace truco {
namespace {

// Declared in dependency order: members are destroyed in reverse, so `ads` goes before the client
// it refers to, and the client before its thread.
struct Service {
  net::IoThread io{1};
  std::unique_ptr<net::HttpClient> http;
  std::unique_ptr<ads::StandInAds> ads;
};

std::unique_ptr<Service>& Current() {
  static std::unique_ptr<Service> service;
  return service;
}

}  // namespace

void AdsManager::Connect(const std::string& baseUrl, engine::Dispatcher& dispatcher) {
  Disconnect();
  // Built in a local and stored last, so Ads() sees either nothing or a complete service.
  auto service = std::make_unique<Service>();
  service->io.Start();
  service->http = std::make_unique<net::HttpClient>(service->io, &dispatcher);
  service->ads = std::make_unique<ads::StandInAds>(*service->http, baseUrl);
  Current() = std::move(service);
}

void AdsManager::Disconnect() {
  if (!Current()) return;
  Current()->ads.reset();
  Current()->http.reset();
  Current()->io.Stop();
  Current().reset();
}

ads::StandInAds* AdsManager::Ads() { return Current() ? Current()->ads.get() : nullptr; }

bool AdsManager::IsLoaded() { return Ads() && Ads()->IsLoaded(); }

void AdsManager::SetButton(bool on) {
  if (!videoButton) return;
  if (auto* b = videoButton->GetComponent<engine::Button>()) b->interactable = on;
}

// The button goes off before the checks, so a signed-out or unconnected call leaves it
// unclickable.
void AdsManager::LoadRewardedAd() {
  SetButton(false);
  if (!Ads() || !BackendManager::IsLoggedIn()) return;
  Logg::LogInfo(Tag, "LoadRewardedAd");
  busy = true;
  Ads()->Load(
      BackendManager::loginData.backendId,
      [] {
        busy = false;
        Logg::LogInfo(Tag, "HandleRewardBasedVideoRewardLoaded event received");
        SetButton(true);
      },
      [](const std::string& error) {
        busy = false;
        Logg::LogError(Tag, "LoadRewardedAd ad failed to load error=" + error);
        SetButton(false);
      });
}

void AdsManager::ShowRewardVideo() {
  if (!IsLoaded()) {
    lastResult = "Nenhum vídeo disponível agora.";
    return;
  }
  SetButton(false);
  busy = true;
  lastResult.clear();
  Ads()->Show([](bool watched, const std::string& token) {
    Logg::LogInfo(Tag, "HandleRewardBasedVideoRewardClosed event received");
    if (!watched) {
      busy = false;
      lastResult = "skipped";
      LoadRewardedAd();
      return;
    }
    Logg::LogInfo(Tag, "HandleRewardBasedVideoRewarded");
    // `busy` stays set until the claim is answered. Paid or refused, the next load starts only
    // then and sets `busy` again, so `lastResult` is what tells how the advert ended.
    RewardClaims::RedeemVideo(
        token,
        [](int) {
          busy = false;
          lastResult = "paid";
          LoadRewardedAd();
        },
        [](const std::string& error) {
          busy = false;
          lastResult = error;
          LoadRewardedAd();
        });
  });
}

}  // namespace truco
