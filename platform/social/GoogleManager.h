#pragma once
// The Google Play Games sign-in as the game calls it, spoken to the identity
// provider: configure (scope "profile", a server authorisation code without
// a refresh token, the e-mail), authenticate (silently with the account
// signed in last, else the provider asks the person), the user's name and
// picture, the one-time server authorisation code for the backend, sign out.
// The code is never logged. Main thread only.

#include <functional>
#include <string>

#include "platform/social/UserData.h"

namespace social {

struct GoogleClientConfiguration {
  std::string scope = "profile";
  bool requestServerAuthCode = true;
  bool forceRefreshToken = false;
  bool requestEmail = true;
};

class GoogleManager {
 public:
  static constexpr const char* Tag = "GoogleManager";
  static constexpr const char* kAccountKey = "google.account";

  static inline bool isInitialized = false;
  static inline UserData userData;
  static inline GoogleClientConfiguration configuration;
  static inline std::function<void(const std::string&)> warmPicture;

  static void Initialize();
  static bool IsInitialized() { return isInitialized; }
  static bool IsLogged() { return isInitialized && !serverAuthCode_.empty(); }
  static const std::string& GetServerAuthCode() { return serverAuthCode_; }
  static void LoginGoogle(std::function<void()> onsucceed, std::function<void(const std::string&)> onfailed);
  static void LogOut();

  static void Reset();

 private:
  static void Prompt(std::function<void()> onsucceed, std::function<void(const std::string&)> onfailed);
  static void Authorize(const std::string& name, bool create, std::function<void()> onsucceed,
                        std::function<void(const std::string&)> onfailed, bool silent);
  inline static std::string serverAuthCode_;
};

}  // namespace social
