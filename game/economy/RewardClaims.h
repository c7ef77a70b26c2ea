#pragma once
// The client side of the grants the server decides: the daily reward, the
// free coins, a watched video, a won match, an opened pack and the cup's
// prize. The client asks; the server works out what is due from its own
// clock and records and pays it; the answer's balance becomes the local one
// and a coin gain is announced through onGainCoins (the reward popup).
// onfail gets the server's words, fit to show. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "platform/cloud/client/RewardTypes.h"

namespace truco {

class RewardClaims {
 public:
  static constexpr const char* Tag = "RewardClaims";
  using OnFail = std::function<void(const std::string&)>;

  // PrizePopup::ShowGainCoins, composed by the application.
  static inline std::function<void(int amount)> onGainCoins;

  static void CheckDaily(std::function<void(const cloud::DailyRewardData&)> onstate, OnFail onfail = nullptr);
  static void ClaimDaily(std::function<void(int amount)> onpaid, OnFail onfail = nullptr);
  static void CheckFreeCoins(std::function<void(const cloud::FreeCoinsData&)> onstate, OnFail onfail = nullptr);
  static void ClaimFreeCoins(std::function<void(int amount)> onpaid, OnFail onfail = nullptr);
  // rewardToken: the ads service's proof of a watched advert.
  static void RedeemVideo(const std::string& rewardToken, std::function<void(int amount)> onpaid,
                          OnFail onfail = nullptr);
  // A won offline or cup match's coins (50 plus the partners' bonus).
  static void ReportMatchWin(int coins, std::function<void(int amount)> onpaid = nullptr, OnFail onfail = nullptr);
  // Consumes one pack of itemId on the server; the partners it drew become
  // owned on the device and the pack counts are fetched again.
  static void OpenPack(const std::string& itemId, std::function<void(const std::vector<int>& partners)> onopened,
                       OnFail onfail = nullptr);
  // The server sees the cup start (its id kept in the store) and grants its
  // prize pack when it ends won.
  static void StartCup(std::function<void()> ondone = nullptr);
  static void FinishCup(bool won, std::function<void(bool prizeGranted)> ondone = nullptr, OnFail onfail = nullptr);

  // "1_2_3_" -> owned flags on the device.
  static void ApplyUnlocked(const std::string& list);
};

}  // namespace truco
