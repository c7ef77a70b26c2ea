#pragma once
// The Facebook sign-in as the game calls it, spoken to the identity provider:
// initialise, log in (express when the game last signed in with Facebook and
// the kept access token still answers; otherwise the provider asks the person
// for an account), the profile's name and picture, log out. The access token
// is kept between runs with the services' state and is never logged.
// Main thread only; every answer arrives on it.

#include <functional>
#include <string>
#include <vector>

#include "platform/social/UserData.h"

namespace social {

class FacebookManager {
 public:
  static constexpr const char* Tag = "FacebookManager";
  static constexpr const char* kTokenKey = "facebook.accessToken";

  static inline std::vector<std::string> loginPermissions{"public_profile"};
  // The last profile fetched; empty until then.
  static inline UserData userData;
  // Whether the game's stored sign-in mode is Facebook (the game sets it):
  // only then is the express log-in tried.
  static inline std::function<bool()> storedModeIsFacebook;
  // Told every photo address the profile gives, to fetch it ahead.
  static inline std::function<void(const std::string&)> warmPicture;

  static bool IsInitialized() { return initialized_; }
  static bool IsLoggedIn();
  static std::string GetAccessToken();

  static void Init(std::function<void()> callback);
  static void LogIn(std::function<void()> onsucceed, std::function<void(const std::string&)> onfail);
  static void LogInPrompt(std::function<void()> onsucceed, std::function<void(const std::string&)> onfail);
  // Express log-in: the kept token, checked with the provider, nothing shown.
  static void RetrieveLoginStatus(std::function<void(const std::string&)> onsucceed,
                                  std::function<void(const std::string&)> onfail);
  static void RetrieveData(std::function<void(const UserData&)> onsucceed,
                           std::function<void(const std::string&)> onfail);
  static void LogOut();

  // Forgets everything of this run (tests, a new engine).
  static void Reset();

 private:
  inline static bool initialized_ = false;
};

}  // namespace social
