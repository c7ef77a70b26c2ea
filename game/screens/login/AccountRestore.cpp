/*
 * Brings a signed-in account's data into the local Prefs and fills the gaps the account has. Apply
 * works through language, nickname, avatar, settings, unlocks and balance; values it has to supply
 * for the nickname, avatar url or customAvatar are uploaded and also written back into the
 * LoginData, so the caller sees the completed record. StartAnalytics and RaiseLogin report the
 * sign-in separately.
 */
#include "game/screens/login/AccountRestore.h"

#include <set>

#include "game/backend/AnalyticsManager.h"
#include "game/backend/AnalyticsServiceManager.h"
#include "game/backend/BackendManager.h"
#include "game/backend/BackendPrefs.h"
#include "game/state/Prefs.h"
#include "game/util/ArrayExtensions.h"
#include "game/util/DictionaryReader.h"
#include "game/util/Logg.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Random.h"
#include "platform/social/FacebookManager.h"
#include "platform/social/GoogleManager.h"

namespace truco {

std::string AccountRestore::LanguageCode() {
  switch (Prefs::GetLanguage()) {
    case SystemLanguage::Portuguese: return "pt";
    case SystemLanguage::Spanish: return "es";
    default: return "en";
  }
}

void AccountRestore::ApplyUnlocked(const std::string& list) {
  // A piece that is not a number is logged and reads as 0, which no avatar has.
  const std::vector<int> listed = ArrayExtensions::ToArrayInt(list, "_");
  const std::set<int> ids(listed.begin(), listed.end());
  // Writes every id up to the limit, locked ones too, so unlocks left by another account do not
  // survive. "1_2_3_" unlocks 1 to 3 and locks the rest.
  for (int id = 1; id <= Prefs::kMaxUnlockId; ++id) Prefs::SetUnlockAvatar(id, ids.count(id) > 0);
}

void AccountRestore::Apply(LoginData& l, LoginMode mode) {
  // The language goes from the device to the account, not the other way.
  BackendManager::UploadLanguage(LanguageCode());

  // An account without a nickname takes the sign-in provider's, else the one already stored
  // locally, else a random one. An account that has one overrides the local name.
  if (l.nickname.empty()) {
    if (mode == LoginMode::Facebook && !social::FacebookManager::userData.nickname.empty()) {
      Prefs::SetNickname(social::FacebookManager::userData.nickname);
    } else if (mode == LoginMode::Google && !social::GoogleManager::userData.nickname.empty()) {
      Prefs::SetNickname(social::GoogleManager::userData.nickname);
    } else if (!Prefs::HasNickname()) {
      Prefs::SetNickname(Prefs::GenerateRandomNickname());
    }
    l.nickname = Prefs::GetNickname();
    BackendManager::UploadUserNickname(l.nickname, {}, {});
  }
  Prefs::SetNickname(l.nickname);

  if (social::FacebookManager::IsLoggedIn() && !social::FacebookManager::userData.url.empty()) {
    Prefs::SetAvatarUrl(social::FacebookManager::userData.url);
  }
  // With both providers signed in and both urls set, Google's is written last and wins.
  if (social::GoogleManager::IsLogged() && !social::GoogleManager::userData.url.empty()) {
    Prefs::SetAvatarUrl(social::GoogleManager::userData.url);
  }
  // Prefs decides at this point; the account is updated only when its url differs.
  if (l.url != Prefs::GetAvatarUrl()) {
    BackendManager::UpdateUserAvatar(Prefs::GetAvatarUrl(), {}, {});
    l.url = Prefs::GetAvatarUrl();
  }

  auto& u = l.userData;
  if (!u.count("customAvatar")) {
    const int avatar = engine::Engine::HasCurrent() ? engine::Engine::Current().random().Range(1, 4) : 1;
    // Stored in the map as well, because the ReadInt below reads it from there and would otherwise
    // fall back to 0.
    u["customAvatar"] = std::to_string(avatar);
    BackendPrefs::UploadPrefs("customAvatar", avatar);
    Logg::LogInfo(Tag, "Retrieve customAvatar not defined -> new randomAvatar=" + std::to_string(avatar));
  }
  Prefs::SetAvatar(DictionaryReader::ReadInt(u, "customAvatar", 0));
  // Values that do not parse are logged by the readers and read as the defaults.
  Prefs::SetVolume(DictionaryReader::ReadFloat(u, "volume", 0.5f));
  Prefs::SetSoundOn(DictionaryReader::ReadBool(u, "SoundOn", true));
  // Without the key, local experience is left alone; with an unreadable value, the default keeps
  // it too.
  if (DictionaryReader::Has(u, "descPoints"))
    Prefs::SetExperience(DictionaryReader::ReadInt(u, "descPoints", Prefs::GetExperience()));
  auto unlocked = u.find("unlocked_avatars");
  // An account with no list starts with avatars 1 to 3.
  ApplyUnlocked(unlocked != u.end() ? unlocked->second : "1_2_3_");
  Prefs::SetCreditos(l.currency);
}

void AccountRestore::StartAnalytics(const LoginData& login, LoginMode mode) {
  // The way this account signs in, not a fixed one.
  AnalyticsServiceManager::Initialize(login.backendId, LoginModeName(mode));
}

void AccountRestore::RaiseLogin(LoginMode mode) {
  AnalyticsManager::Raise("login", AnalyticsManager::Args{{"type", std::string(LoginModeName(mode))}});
}

}  // namespace truco
