#pragma once
// The client SDK of the game backend: one call per API route, each sent once
// (no retry, no queue), with its result delivered to onSuccess or onError.
// Callbacks run wherever the HttpClient delivers them: on the main thread
// when it was given the engine's dispatcher, as the game does. The session
// token lives here and is never logged. Main thread only (the calls and the
// session state); the network work happens on the I/O thread.

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/client/BackendTypes.h"
#include "platform/cloud/api/MatchState.h"
#include "platform/cloud/client/RewardTypes.h"

namespace boost::json {
class object;
}

namespace net {
class HttpClient;
}

namespace cloud {

class BackendClient {
 public:
  using OnError = std::function<void(const ServiceError&)>;
  template <class T>
  using On = std::function<void(const T&)>;
  using OnDone = std::function<void()>;

  // baseUrl like "http://127.0.0.1:8080" (no trailing slash needed).
  BackendClient(net::HttpClient& http, std::string baseUrl);
  ~BackendClient();

  bool IsLoggedIn() const { return !token_.empty(); }
  const std::string& PlayerId() const { return playerId_; }
  // Forgets the session; answers of calls still in flight are still delivered.
  void LogOut();
  const std::string& BaseUrl() const { return baseUrl_; }
  // Calls sent whose answer has not been delivered yet; a callback that sends
  // again counts its new call before this one is taken off.
  std::size_t CallsInFlight() const { return inFlight_.load(); }
  // Sent with every call; a server of another title refuses the calls.
  void SetTitleId(std::string titleId) { titleId_ = std::move(titleId); }

  void LoginWithAndroidDeviceId(const std::string& androidId, bool createAccount, const InfoRequest& info,
                                On<LoginResult> onSuccess, OnError onError);
  void LoginWithFacebook(const std::string& accessToken, bool createAccount, const InfoRequest& info,
                         On<LoginResult> onSuccess, OnError onError);
  void LoginWithGoogle(const std::string& serverAuthCode, bool createAccount, const InfoRequest& info,
                       On<LoginResult> onSuccess, OnError onError);
  void GetCombinedInfo(const InfoRequest& info, On<CombinedInfo> onSuccess, OnError onError);

  // Empty playerId: the signed-in player.
  void GetProfile(const std::string& playerId, On<ProfileData> onSuccess, OnError onError);
  void SetDisplayName(const std::string& name, On<std::string> onSuccess, OnError onError);
  void SetAvatarUrl(const std::string& url, OnDone onSuccess, OnError onError);
  void SetLanguage(const std::string& language, OnDone onSuccess, OnError onError);

  // Empty playerId: own data; another player's answers hold public keys only.
  void GetUserData(const std::string& playerId, const std::vector<std::string>& keys,
                   On<std::map<std::string, UserDataRecord>> onSuccess, OnError onError);
  // A null value deletes the key.
  void UpdateUserData(const std::map<std::string, std::optional<std::string>>& values, bool isPublic,
                      OnDone onSuccess, OnError onError);

  void UpdateStatistic(const std::string& name, std::int64_t value, OnDone onSuccess, OnError onError);
  // The same, answering the value the server stored (it bounds how fast a weekly score grows).
  void UpdateStatisticValue(const std::string& name, std::int64_t value, On<std::int64_t> onSuccess, OnError onError);
  // Last week's prize for a place among the first: paid by the server once
  // per account and week; a repeat answers what was paid, with paid false.
  struct WeeklyPrize {
    std::int64_t version = 0;
    std::int64_t place = -1;  // on last week's board, from 0; -1 when not on it
    std::int64_t prize = 0;
    bool paid = false;        // paid by this call
    std::int64_t balance = 0;
  };
  void ClaimWeeklyPrize(On<WeeklyPrize> onSuccess, OnError onError);
  // No version: the current one.
  void GetLeaderboard(const std::string& statistic, std::int64_t startPosition, std::int64_t maxResults,
                      std::optional<std::int64_t> version, On<BoardResult> onSuccess, OnError onError);
  void GetLeaderboardAroundPlayer(const std::string& statistic, std::int64_t maxResults,
                                  std::optional<std::int64_t> version, On<BoardResult> onSuccess,
                                  OnError onError);

  // The new balance. changeId makes the change apply once: send the same id
  // again when retrying the same change (empty: the SDK makes one, which only
  // guards this one call).
  void AddCurrency(const std::string& currency, std::int64_t amount, const std::string& reason,
                   const std::string& changeId, On<std::int64_t> onSuccess, OnError onError);
  void SubtractCurrency(const std::string& currency, std::int64_t amount, const std::string& reason,
                        const std::string& changeId, On<std::int64_t> onSuccess, OnError onError);
  // A fresh purchase or change id.
  static std::string NewRequestId();
  void GetInventory(On<InventoryResult> onSuccess, OnError onError);
  // Empty purchaseId: the SDK makes one, so this call is applied at most once.
  void PurchaseItem(const std::string& catalog, const std::string& itemId, const std::string& currency,
                    std::int64_t price, const std::string& purchaseId, On<PurchaseData> onSuccess,
                    OnError onError);
  void ConsumeItem(const std::string& instanceId, std::int64_t count, On<ConsumeData> onSuccess, OnError onError);
  void GetCatalog(const std::string& version, On<std::vector<CatalogItemData>> onSuccess, OnError onError);

  void LinkAndroidDeviceId(const std::string& androidId, bool force, OnDone onSuccess, OnError onError);
  void UnlinkAndroidDeviceId(OnDone onSuccess, OnError onError);
  void LinkFacebook(const std::string& accessToken, bool force, OnDone onSuccess, OnError onError);
  void LinkGoogle(const std::string& serverAuthCode, bool force, OnDone onSuccess, OnError onError);

  void WritePlayerEvent(const std::string& name, const std::map<std::string, std::string>& body, OnDone onSuccess,
                        OnError onError);
  // The service's clock, Unix milliseconds (UTC).
  void GetTime(On<std::int64_t> onSuccess, OnError onError);
  // A signed ticket for the room service.
  void GetRoomTicket(On<std::string> onSuccess, OnError onError);
  // An online match's stake (best-of x 100 coins, taken by the backend once;
  // InsufficientFunds when the balance is short), its result with the state
  // digest and the winning side's account ids, and where it stands.
  // seatProof: the room service's word that the player sits at the room.
  void StakeMatch(const std::string& room, const std::string& match, std::int64_t bestOf, On<MatchState> onSuccess,
                  OnError onError, const std::string& seatProof = "");
  void ReportMatch(const std::string& room, const std::string& match, const std::string& digest,
                   const std::vector<std::string>& winners, On<MatchState> onSuccess, OnError onError);
  void MatchStatus(const std::string& room, const std::string& match, On<MatchState> onSuccess, OnError onError);
  // Leaving a match before its end: this player loses its stake and is paid
  // nothing; the others' reports settle the match without it.
  void ForfeitMatch(const std::string& room, const std::string& match, On<MatchState> onSuccess, OnError onError);
  // The contact forms; works signed in or not.
  void SendSupportMessage(const std::map<std::string, std::string>& fields, OnDone onSuccess, OnError onError);

  // Grants the server decides from its own clock and records; a claim
  // inside its wait fails with RewardNotReady.
  void GetDailyReward(On<DailyRewardData> onSuccess, OnError onError);
  void ClaimDailyReward(On<RewardGrant> onSuccess, OnError onError);
  void GetFreeCoins(On<FreeCoinsData> onSuccess, OnError onError);
  void ClaimFreeCoins(On<RewardGrant> onSuccess, OnError onError);
  // rewardToken: what the ads service issued for a watched advert.
  void RedeemVideoReward(const std::string& rewardToken, On<RewardGrant> onSuccess, OnError onError);
  // tableSize: seats per team; bonus: the partners' bonus of the local team.
  void ReportMatchWin(int tableSize, std::int64_t bonus, On<RewardGrant> onSuccess, OnError onError);
  // Consumes one pack of itemId and answers the two partners it held.
  void OpenPack(const std::string& itemId, On<PackOpenData> onSuccess, OnError onError);
  void StartCup(On<std::string> onSuccess, OnError onError);  // the cup's id
  void FinishCup(const std::string& cupId, bool won, On<CupFinishData> onSuccess, OnError onError);

  // "2026-12-28T00:00:00Z" -> Unix ms; empty when malformed.
  static std::optional<std::int64_t> ParseTime(const std::string& text);

 private:
  using OnJson = std::function<void(const boost::json::object&)>;
  void Call(const std::string& method, const std::string& path, const boost::json::object* body, bool withSession,
            OnJson onSuccess, OnError onError);
  void MatchCall(const std::string& path, const boost::json::object& body, On<MatchState> onSuccess,
                 OnError onError);
  void Login(const std::string& path, const char* field, const std::string& credential, bool create,
             const InfoRequest& info, On<LoginResult> onSuccess, OnError onError);

  net::HttpClient& http_;
  std::string baseUrl_;
  std::string token_;
  std::string playerId_;
  std::string titleId_;
  // Answers for a client that is gone are dropped (the HttpClient may outlive us).
  std::shared_ptr<bool> alive_;
  std::atomic<std::size_t> inFlight_{0};
};

}  // namespace cloud
