/*
 * Sends claims to the backend and applies the answers on the device. A claim first passes a
 * sign-in check, then goes out with two handlers: one for a payment, which takes over the server's
 * balance before telling the caller, and one for a failure, which logs it and passes on a text to
 * show. Packs and cups bring their own success handlers, because their answers touch avatar flags,
 * pack counts or the inventory. A cup's start and finish are tied by an id kept in the key-value
 * store, so a finish reaches the server only when the start was registered.
 */
#include "game/economy/RewardClaims.h"

#include <algorithm>
#include <set>

#include "game/backend/ServiceErrorText.h"
#include "game/backend/BackendInventory.h"
#include "game/backend/BackendManager.h"
#include "game/economy/PurchaseManager.h"
#include "game/state/Prefs.h"
#include "game/util/Logg.h"
#include "platform/cloud/client/BackendClient.h"
#include "platform/engine/store/KeyValueStore.h"

namespace truco {
namespace {

// Store key of the running cup's server id; an empty value means no cup is registered.
constexpr const char* kCupIdKey = "worldcup_server_id";

// Callers must return at once on false: onfail, if given, has already run by then, before any
// request is made.
bool SignedIn(const RewardClaims::OnFail& onfail) {
  if (BackendManager::IsLoggedIn()) return true;
  if (onfail) onfail("Entre na sua conta para receber prêmios.");
  return false;
}

// The returned handler keeps `what` as a bare pointer until the answer arrives, so pass a string
// literal or something else that outlives the request. The log gets the full report, the caller
// only the text made for display.
std::function<void(const cloud::ServiceError&)> Failed(const char* what, RewardClaims::OnFail onfail) {
  return [what, onfail](const cloud::ServiceError& e) {
    Logg::LogWarn(RewardClaims::Tag, std::string(what) + " failed error=" + e.Report());
    if (onfail) onfail(ServiceErrorText::Of(e));
  };
}

// Success handler shared by the coin claims. `announce` false leaves out onGainCoins for a gain
// the player has already been shown; onpaid still runs. As in Failed, `what` must outlive the
// request.
std::function<void(const cloud::RewardGrant&)> Paid(const char* what, std::function<void(int)> onpaid,
                                                    bool announce = true) {
  return [what, onpaid, announce](const cloud::RewardGrant& g) {
    Logg::LogInfo(RewardClaims::Tag, std::string(what) + " paid amount=" + std::to_string(g.amount) +
                                         " balance=" + std::to_string(g.balance));
    // Comes before both callbacks, so that a screen refreshed by them reads the new balance.
    PurchaseManager::ApplyBalance(g.balance);
    if (announce && RewardClaims::onGainCoins) RewardClaims::onGainCoins(static_cast<int>(g.amount));
    if (onpaid) onpaid(static_cast<int>(g.amount));
  };
}

}  // namespace

void RewardClaims::CheckDaily(std::function<void(const cloud::DailyRewardData&)> onstate, OnFail onfail) {
  if (!SignedIn(onfail)) return;
  BackendManager::Client()->GetDailyReward(std::move(onstate), Failed("CheckDaily", onfail));
}

void RewardClaims::ClaimDaily(std::function<void(int)> onpaid, OnFail onfail) {
  if (!SignedIn(onfail)) return;
  BackendManager::Client()->ClaimDailyReward(Paid("ClaimDaily", std::move(onpaid)), Failed("ClaimDaily", onfail));
}

void RewardClaims::CheckFreeCoins(std::function<void(const cloud::FreeCoinsData&)> onstate, OnFail onfail) {
  if (!SignedIn(onfail)) return;
  BackendManager::Client()->GetFreeCoins(std::move(onstate), Failed("CheckFreeCoins", onfail));
}

void RewardClaims::ClaimFreeCoins(std::function<void(int)> onpaid, OnFail onfail) {
  if (!SignedIn(onfail)) return;
  BackendManager::Client()->ClaimFreeCoins(Paid("ClaimFreeCoins", std::move(onpaid)), Failed("ClaimFreeCoins", onfail));
}

void RewardClaims::RedeemVideo(const std::string& rewardToken, std::function<void(int)> onpaid, OnFail onfail) {
  if (!SignedIn(onfail)) return;
  BackendManager::Client()->RedeemVideoReward(rewardToken, Paid("RedeemVideo", std::move(onpaid)),
                                              Failed("RedeemVideo", onfail));
}

void RewardClaims::ReportMatchWin(int coins, std::function<void(int)> onpaid, OnFail onfail) {
  // Unlike the other claims this one ends silently: neither onpaid nor onfail runs.
  if (!BackendManager::IsLoggedIn()) return;  // offline: the device's coins alone
  // The match end has shown its own popup. The server bounds the bonus by the seats of the team; the fewest seats
  // that can hold it are reported.
  const int bonus = std::max(0, coins - 50);
  // Division by 30 rounded up, then held to 1..3. With coins 110 the bonus is 60 and (60 + 29) /
  // 30 gives 2 seats; with coins 50 the bonus is 0, the division gives 0 and 1 is sent.
  const int seats = std::clamp((bonus + 29) / 30, 1, 3);
  BackendManager::Client()->ReportMatchWin(seats, bonus, Paid("ReportMatchWin", std::move(onpaid), false),
                                           Failed("ReportMatchWin", onfail));
}

// Only ever sets flags: an avatar absent from the list keeps whatever flag it had.
void RewardClaims::ApplyUnlocked(const std::string& list) {
  std::set<int> ids;
  int value = 0;
  bool any = false;
  // The added "_" closes a last number that has no separator after it, so "1_2" yields 1 and 2
  // just as "1_2_" does.
  for (char ch : list + "_") {
    if (ch >= '0' && ch <= '9' && value < 100000) {
      value = value * 10 + (ch - '0');
      any = true;
    } else {
      // `any` tells a number from an empty stretch, so "1__2" does not insert a 0 between the two
      // ids.
      if (any) ids.insert(value);
      value = 0;
      any = false;
    }
  }
  for (int id : ids) {
    // Ids come from the server's text, so those outside the range Prefs keeps are dropped without
    // a word.
    if (id >= 1 && id <= Prefs::kMaxUnlockId) Prefs::SetUnlockAvatar(id, true);
  }
}

void RewardClaims::OpenPack(const std::string& itemId, std::function<void(const std::vector<int>&)> onopened,
                            OnFail onfail) {
  if (!SignedIn(onfail)) return;
  BackendManager::Client()->OpenPack(
      itemId,
      [itemId, onopened](const cloud::PackOpenData& opened) {
        Logg::LogInfo(Tag, "OpenPack itemid=" + itemId + " remainingUses=" + std::to_string(opened.remainingUses));
        // Flags and the remaining count are written before onopened runs, so the screen that shows
        // the partners already finds them owned.
        ApplyUnlocked(opened.unlockedAvatars);
        if (const auto pack = BackendInventory::PackNameOf(itemId)) {
          Prefs::SetCurrencyAmount(*pack, static_cast<float>(opened.remainingUses));
        }
        BackendInventory::RetrieveInventory();
        if (onopened) onopened(opened.partners);
      },
      Failed("OpenPack", onfail));
}

void RewardClaims::StartCup(std::function<void()> ondone) {
  // The old id goes first: if this start fails or the player is signed out, FinishCup finds an
  // empty id and cannot report this cup under an earlier one.
  engine::KeyValueStore::Default().SetString(kCupIdKey, "");
  if (!BackendManager::IsLoggedIn()) {
    if (ondone) ondone();
    return;
  }
  BackendManager::Client()->StartCup(
      [ondone](const std::string& cupId) {
        engine::KeyValueStore::Default().SetString(kCupIdKey, cupId);
        if (ondone) ondone();
      },
      [ondone](const cloud::ServiceError& e) {
        // A failed start does not stop the cup. ondone runs on this path too, and the id stays
        // empty.
        Logg::LogWarn(Tag, "StartCup failed error=" + e.Report());
        if (ondone) ondone();
      });
}

void RewardClaims::FinishCup(bool won, std::function<void(bool)> ondone, OnFail onfail) {
  const std::string cupId = engine::KeyValueStore::Default().GetString(kCupIdKey, "");
  // A lost cup ends quietly here; only a won one has a prize to explain.
  if (cupId.empty() || !BackendManager::IsLoggedIn()) {
    // A cup the server never saw start pays no prize.
    if (won && onfail) onfail("Esta copa não foi registrada no servidor; o prêmio não pode ser entregue.");
    if (ondone) ondone(false);
    return;
  }
  BackendManager::Client()->FinishCup(
      cupId, won,
      [ondone](const cloud::CupFinishData& finish) {
        // Cleared only once the server has answered, so a failed request leaves the id in the
        // store. On that path onfail runs and ondone does not.
        engine::KeyValueStore::Default().SetString(kCupIdKey, "");
        const bool granted = !finish.prizeInstanceId.empty();
        // ondone is handed to the inventory fetch instead of being called here, so the caller is
        // told of the prize through that fetch.
        if (granted) BackendInventory::RetrieveInventory([ondone] { if (ondone) ondone(true); });
        else if (ondone) ondone(false);
      },
      Failed("FinishCup", onfail));
}

}  // namespace truco
