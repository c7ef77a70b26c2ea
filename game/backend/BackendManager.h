#pragma once
// The backend session façade: sign-in with a device id, a Facebook token or a
// Google code, the profile, social linking and player events. Every result
// reaches the caller's callbacks on the main thread; nothing is retried or
// queued, and every operation but the sign-ins does nothing (beyond a log
// line and the failure callback) while signed out.
//
// The service connection is made by Connect (the game does it at start from
// its settings; with none, the first use connects to TRUCO_BACKEND_URL or the
// local server, delivering through the running engine's dispatcher).
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/backend/LoginData.h"
#include "platform/cloud/client/BackendTypes.h"

namespace engine {
class Dispatcher;
}

namespace cloud {
class BackendClient;
}

namespace truco {

class BackendManager {
 public:
  static constexpr const char* Tag = "BackendManager";
  // The game's title on the backend; the service's seed file names the same.
  static constexpr const char* BACKEND_GAMEID = "TRUCO";
  static constexpr const char* kDefaultUrl = "http://127.0.0.1:8080";

  static const std::vector<std::string>& UserDataKeys();
  static const cloud::InfoRequest& LoginRequest();

  // The last successful sign-in; kept after LogOut until the next one.
  static inline LoginData loginData;
  // Why the last sign-in failed, as the service answered (or NetworkError).
  static inline cloud::ServiceError lastSignInError;
  // Why the last social link failed.
  static inline cloud::ServiceError lastLinkError;
  // The service refused (a 4xx answer other than too many requests), as
  // opposed to no answer, a time-out or a fault on its side.
  static bool IsAuthoritativeRefusal(const cloud::ServiceError& error);

  static void Connect(const std::string& baseUrl, engine::Dispatcher& dispatcher);
  static void Disconnect();
  // Null when not connected and no engine runs to connect with.
  static cloud::BackendClient* Client();
  // The connection when there is one; never connects.
  static cloud::BackendClient* ConnectedClient();

  static bool IsLoggedIn();
  static void LogOut();

  static void LoginGuest(const std::string& androidId, std::function<void()> onsucceed,
                         std::function<void(const std::string&)> onerror);
  static void LoginGoogle(const std::string& serverAuthCode, std::function<void()> onsucceed,
                          std::function<void(const std::string&)> onerror);
  static void LoginFacebook(const std::string& token, std::function<void()> onsucceed,
                            std::function<void(const std::string&)> onerror);

  static void RetrieveUserNickname(std::function<void(const std::string&)> onsucceed, std::function<void()> onerror);
  static void UploadUserNickname(const std::string& nickname, std::function<void()> onsucceed,
                                 std::function<void()> onfailed);
  static void UpdateUserAvatar(const std::string& avatarUrl, std::function<void()> onsucceed,
                               std::function<void()> onfailed);
  static void UploadLanguage(const std::string& lang);
  // Forced links: the identity moves here even when another account held it.
  static void LinkGoogle(const std::string& serverAuthCode, std::function<void()> onsucceed,
                         std::function<void(const std::string&)> onfailed);
  static void LinkFacebook(const std::string& token, std::function<void()> onsucceed,
                           std::function<void(const std::string&)> onfailed);
  static void Raise(const std::string& eventName, const std::map<std::string, std::string>& parameters);
  // The call found the session ended: the account moved to another device.
  static bool IsSessionRevoked(const cloud::ServiceError& error);

  static LoginData ConvertLoginData(const cloud::LoginResult& result);

 private:
  using Login = void (cloud::BackendClient::*)(const std::string&, bool, const cloud::InfoRequest&,
                                               std::function<void(const cloud::LoginResult&)>,
                                               std::function<void(const cloud::ServiceError&)>);
  static void SignIn(Login login, const std::string& credential, const char* failureLine, bool fullReport,
                     std::function<void()> onsucceed, std::function<void(const std::string&)> onerror);
};

}  // namespace truco
