#pragma once
// Rewarded videos: loads an advert from the ads service for the signed-in
// account, shows it when the player asks (the shop's and the no-funds
// panel's video buttons), and hands the reward token of an advert watched to
// its end to the backend, which pays it (25 coins) once. A skipped advert
// pays nothing; either way the next one is loaded. The video button is
// clickable only while an advert is loaded. Main thread only; the service's
// answers come through the engine's dispatcher.

#include <memory>
#include <string>

namespace engine {
class Dispatcher;
class Object;
}  // namespace engine

namespace ads {
class StandInAds;
}

namespace truco {

class AdsManager {
 public:
  static constexpr const char* Tag = "AdsManager";

  // The ads service at the game services' address.
  static void Connect(const std::string& baseUrl, engine::Dispatcher& dispatcher);
  static void Disconnect();
  static void LoadRewardedAd();
  static bool IsLoaded();
  static void ShowRewardVideo();
  // The shop's video button, made clickable while an advert is loaded.
  static inline engine::Object* videoButton = nullptr;
  // How the last advert ended: "", "paid", "skipped" or the error.
  static inline std::string lastResult;
  static inline bool busy = false;
  static ads::StandInAds* Ads();

 private:
  static void SetButton(bool on);
};

}  // namespace truco
