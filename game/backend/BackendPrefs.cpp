/*
 * Writes and reads small text values of an account and keeps the read ones in loadedPrefs. The
 * typed UploadPrefs overloads turn their value into text and meet in the string version.
 * RetrievePrefs answers from the cache when it can and otherwise asks the service, and
 * RetrieveCustomAvatarRemote builds on it. GetTime stands apart: it needs a connection but no
 * sign-in.
 */
#include "game/backend/BackendPrefs.h"

#include <charconv>

#include "game/backend/BackendManager.h"
#include "game/state/Prefs.h"
#include "game/util/Logg.h"
#include "game/util/TextParse.h"
#include "platform/cloud/client/BackendClient.h"

namespace truco {

std::string BackendPrefs::ToText(float value) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::string("0");
}

void BackendPrefs::UploadPrefs(const std::string& prefs, const std::string& value) {
  if (!BackendManager::IsLoggedIn()) return;
  BackendManager::Client()->UpdateUserData({{prefs, value}}, true, nullptr, [prefs](const cloud::ServiceError& e) {
    Logg::LogWarn(Tag, "UploadPrefs failed key=" + prefs + " error=" + e.Report());
  });
}

void BackendPrefs::UploadPrefs(const std::string& prefs, int value) { UploadPrefs(prefs, std::to_string(value)); }
void BackendPrefs::UploadPrefs(const std::string& prefs, float value) { UploadPrefs(prefs, ToText(value)); }
void BackendPrefs::UploadPrefs(const std::string& prefs, bool value) { UploadPrefs(prefs, ToText(value)); }

void BackendPrefs::RetrievePrefs(const std::string& prefs, std::function<void(const std::string&)> onsucceed,
                                 std::function<void()> onfail, const std::string& backendId, bool forceFetch) {
  if (!BackendManager::IsLoggedIn()) return;
  // The cache is keyed by the real account id, so the player's own values are found whether the
  // caller names the account or leaves backendId empty.
  const std::string account = backendId.empty() ? BackendManager::Client()->PlayerId() : backendId;
  if (!forceFetch) {
    auto owner = loadedPrefs.find(account);
    if (owner != loadedPrefs.end()) {
      auto cached = owner->second.find(prefs);
      if (cached != owner->second.end()) {
        // A remembered miss fails at once without a request. On a cache hit the callback runs
        // before RetrievePrefs returns, so callers must be ready for that as well as for a later
        // answer.
        if (cached->second == kFailed) {
          if (onfail) onfail();
        } else if (onsucceed) {
          onsucceed(cached->second);
        }
        return;
      }
    }
  }
  const std::string asked = account == BackendManager::Client()->PlayerId() ? "" : account;
  BackendManager::Client()->GetUserData(
      asked, {prefs},
      [account, prefs, onsucceed, onfail](const std::map<std::string, cloud::UserDataRecord>& data) {
        auto it = data.find(prefs);
        if (it == data.end()) {
          // The service answered that the key is not there, and that is remembered until a call
          // with forceFetch. The account was captured when asking, so the answer is filed
          // correctly even if another player has signed in since.
          loadedPrefs[account][prefs] = kFailed;
          if (onfail) onfail();
          return;
        }
        loadedPrefs[account][prefs] = it->second.value;
        if (onsucceed) onsucceed(it->second.value);
      },
      [prefs, onfail](const cloud::ServiceError& e) {
        // A failed request is not cached, so the next call asks the service again.
        Logg::LogWarn(Tag, "RetrievePrefs failed key=" + prefs + " error=" + e.Report());
        if (onfail) onfail();
      });
}

void BackendPrefs::RetrieveCustomAvatarRemote(const std::string& backendId, std::function<void(int)> onsucceed,
                                              std::function<void()> onfail) {
  RetrievePrefs(
      "customAvatar",
      [onsucceed, onfail](const std::string& value) {
        // A value that is not a whole number cannot name an avatar.
        if (std::optional<int> avatar = TextParse::Int(value)) {
          if (onsucceed) onsucceed(*avatar);
        } else if (onfail) {
          onfail();
        }
      },
      onfail, backendId, false);
}

void BackendPrefs::SendUnlkockedAvatars() {
  const std::string unlocked = Prefs::GetUnlockAvatars();
  Logg::LogInfo(Tag, "SendUnlkockedAvatars " + unlocked);
  UploadPrefs("unlocked_avatars", unlocked);
}

void BackendPrefs::UploadMySettings() {
  Logg::LogInfo(Tag, "UploadMySettings");
  if (!BackendManager::IsLoggedIn()) return;
  // Only their player reads them: written private (the server keeps them so anyway).
  BackendManager::Client()->UpdateUserData(
      {{"volume", ToText(Prefs::GetVolume())}, {"SoundOn", ToText(Prefs::GetSoundOn())}}, false, nullptr,
      [](const cloud::ServiceError& e) { Logg::LogWarn(Tag, "UploadMySettings failed error=" + e.Report()); });
}

void BackendPrefs::GetTime(std::function<void(DateTime)> onsucceed, std::function<void()> onerror) {
  // Client() may connect here, and is null only when there is no connection and no engine to make
  // one with.
  cloud::BackendClient* client = BackendManager::Client();
  if (!client) {
    if (onerror) onerror();
    return;
  }
  client->GetTime(
      [onsucceed](std::int64_t unixMs) {
        if (onsucceed) onsucceed(DateTime(std::chrono::milliseconds(unixMs)));
      },
      [onerror](const cloud::ServiceError& e) {
        Logg::LogWarn(Tag, "GetTime failed error=" + e.Report());
        if (onerror) onerror();
      });
}

}  // namespace truco
