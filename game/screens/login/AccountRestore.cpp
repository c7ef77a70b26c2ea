#include "game/screens/login/AccountRestore.h"

#include <set>

#include "game/backend/AnalyticsManager.h"
#include "game/backend/AnalyticsServiceManager.h"
#include "game/backend/BackendManager.h"
#include "game/backend/BackendPrefs.h"
#include "game/state/Prefs.h"
#include "game/util/Logg.h"
#include "game/util/TextParse.h"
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
  std::set<int> ids;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find('_', start);
    if (end == std::string::npos) end = list.size();
    const std::string part = list.substr(start, end - start);
    if (std::optional<int> id = TextParse::Int(part)) ids.insert(*id);
    start = end + 1;
  }
  for (int id = 1; id <= Prefs::kMaxUnlockId; ++id) Prefs::SetUnlockAvatar(id, ids.count(id) > 0);
}

void AccountRestore::Apply(LoginData& l, LoginMode mode) {
  BackendManager::UploadLanguage(LanguageCode());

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
  if (social::GoogleManager::IsLogged() && !social::GoogleManager::userData.url.empty()) {
    Prefs::SetAvatarUrl(social::GoogleManager::userData.url);
  }
  if (l.url != Prefs::GetAvatarUrl()) {
    BackendManager::UpdateUserAvatar(Prefs::GetAvatarUrl(), {}, {});
    l.url = Prefs::GetAvatarUrl();
  }

  auto& u = l.userData;
  if (!u.count("customAvatar")) {
    const int avatar = engine::Engine::HasCurrent() ? engine::Engine::Current().random().Range(1, 4) : 1;
    u["customAvatar"] = std::to_string(avatar);
    BackendPrefs::UploadPrefs("customAvatar", avatar);
    Logg::LogInfo(Tag, "Retrieve customAvatar not defined -> new randomAvatar=" + std::to_string(avatar));
  }
  Prefs::SetAvatar(TextParse::Int(u["customAvatar"]).value_or(0));

  float volume = 0.5f;
  if (auto it = u.find("volume"); it != u.end()) volume = TextParse::Float(it->second).value_or(0.5f);
  Prefs::SetVolume(volume);
  bool soundOn = true;
  if (auto it = u.find("SoundOn"); it != u.end()) soundOn = TextParse::Bool(it->second).value_or(true);
  Prefs::SetSoundOn(soundOn);

  if (auto it = u.find("descPoints"); it != u.end()) {
    if (std::optional<int> experience = TextParse::Int(it->second)) Prefs::SetExperience(*experience);
  }
  auto unlocked = u.find("unlocked_avatars");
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
