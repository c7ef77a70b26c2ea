#pragma once
// What a successful sign-in writes into the device: the account's values
// replace the local copies (nickname with its fallbacks, photo address,
// avatar, sound settings, experience, unlocked partners, coins) and the
// uploads that fill what the account lacks (display name, avatar address,
// a first random avatar, the language). Also the analytics of a sign-in.
// Main thread only.

#include <string>

#include "game/backend/LoginData.h"
#include "game/state/LoginMode.h"

namespace truco {

class AccountRestore {
 public:
  static constexpr const char* Tag = "LoginManager";

  // `login` may gain the nickname, address and avatar it was given.
  static void Apply(LoginData& login, LoginMode mode);
  // "pt", "es" or "en", from the interface language.
  static std::string LanguageCode();
  // "1_2_3_" -> unlock exactly ids 1, 2 and 3 up to the last id.
  static void ApplyUnlocked(const std::string& list);
  static void StartAnalytics(const LoginData& login, LoginMode mode);
  static void RaiseLogin(LoginMode mode);
};

}  // namespace truco
