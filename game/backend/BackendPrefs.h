#pragma once
// Small named values of the account kept as public user data on the backend
// (the sound settings private), for this player or another (the leaderboard
// draws others' avatar choice), with a per-process cache by account; and the backend's clock, which the
// timed rewards trust over the device's. Main thread only.

#include <functional>
#include <map>
#include <string>

#include "game/util/DateTimeExtensions.h"

namespace truco {

class BackendPrefs {
 public:
  static constexpr const char* Tag = "BackendPrefs";
  // Cached for a key an account does not have.
  static constexpr const char* kFailed = "failed";

  // account id -> key -> value text (or kFailed).
  static inline std::map<std::string, std::map<std::string, std::string>> loadedPrefs;

  // Writes with public permission while signed in; the result is ignored.
  static void UploadPrefs(const std::string& prefs, const std::string& value);
  static void UploadPrefs(const std::string& prefs, const char* value) { UploadPrefs(prefs, std::string(value)); }
  static void UploadPrefs(const std::string& prefs, int value);
  static void UploadPrefs(const std::string& prefs, float value);
  static void UploadPrefs(const std::string& prefs, bool value);

  // Signed out: neither callback runs. Empty backendId: the signed-in account.
  static void RetrievePrefs(const std::string& prefs, std::function<void(const std::string&)> onsucceed,
                            std::function<void()> onfail, const std::string& backendId = "",
                            bool forceFetch = false);
  static void RetrieveCustomAvatarRemote(const std::string& backendId, std::function<void(int)> onsucceed,
                                         std::function<void()> onfail);
  static void SendUnlkockedAvatars();
  static void UploadMySettings();
  static void GetTime(std::function<void(DateTime)> onsucceed, std::function<void()> onerror);

  // "True"/"False" for truth values, the shortest decimal that reads back
  // exactly for numbers.
  static std::string ToText(bool value) { return value ? "True" : "False"; }
  static std::string ToText(float value);
};

}  // namespace truco
