/*
 * Owns the process's one backend connection and runs the account's requests over it. Connect
 * builds the I/O thread, HTTP client and backend client as one unit, and Client makes that
 * connection on first use if nobody has. The three sign-ins go through SignIn, which turns the
 * answer into loginData before telling the caller. The other account operations test IsLoggedIn
 * first, so the Client() they then call is not null and opens no connection. Failures of sign-ins
 * and social links are also kept in static fields for later inspection.
 */
#include "game/backend/BackendManager.h"

#include <cstdlib>

#include "game/backend/ServiceErrorText.h"
#include "game/util/Logg.h"
#include "platform/cloud/client/BackendClient.h"
#include "platform/engine/core/Engine.h"
#include "platform/net/HttpClient.h"
#include "platform/net/IoThread.h"

namespace truco {
namespace {

// The client is built on the HTTP client and the HTTP client on the I/O thread, so the fields
// stand in order of dependence. Default destruction runs in reverse and keeps that order as well.
struct Connection {
  net::IoThread io{1};
  std::unique_ptr<net::HttpClient> http;
  std::unique_ptr<cloud::BackendClient> client;
};

// The single slot for the connection, created on first use; null means not connected. Callers get
// a reference so that Connect and Disconnect can replace what it holds.
std::unique_ptr<Connection>& Current() {
  static std::unique_ptr<Connection> connection;
  return connection;
}

}  // namespace

const std::vector<std::string>& BackendManager::UserDataKeys() {
  static const std::vector<std::string> keys{"descPoints", "customAvatar", "unlocked_avatars", "volume", "SoundOn"};
  return keys;
}

// Names the blocks ConvertLoginData reads from a sign-in answer. Built once and shared by the
// three sign-ins; dropping an item here leaves the matching LoginData field without its value from
// the server.
const cloud::InfoRequest& BackendManager::LoginRequest() {
  static const cloud::InfoRequest request = [] {
    cloud::InfoRequest r;
    r.userDataKeys = UserDataKeys();
    r.titleData = true;
    r.accountInfo = true;
    r.balances = true;
    r.profile = true;
    r.statistics = {"Leaderboard"};
    return r;
  }();
  return request;
}

// Replaces an existing connection, and with it the old client, so a caller must sign in again
// afterwards. The new one is assembled in a local and put in the slot last, so Current() does not
// show a half-built connection. Moving the unique_ptr leaves the Connection at the same address,
// which keeps the references to its io and http valid.
void BackendManager::Connect(const std::string& baseUrl, engine::Dispatcher& dispatcher) {
  Disconnect();
  auto connection = std::make_unique<Connection>();
  connection->io.Start();
  connection->http = std::make_unique<net::HttpClient>(connection->io, &dispatcher);
  connection->client = std::make_unique<cloud::BackendClient>(*connection->http, baseUrl);
  connection->client->SetTitleId(BACKEND_GAMEID);
  Current() = std::move(connection);
}

void BackendManager::Disconnect() {
  auto& connection = Current();
  if (!connection) return;
  // Users go before what they use: the client, then the HTTP client, and the I/O thread is stopped
  // only when neither is left to give it work. Calling this while not connected does nothing.
  connection->client.reset();
  connection->http.reset();
  connection->io.Stop();
  connection.reset();
}

cloud::BackendClient* BackendManager::Client() {
  // Connects lazily, but only while an engine runs, since its dispatcher has to deliver the
  // answers. An unset or empty TRUCO_BACKEND_URL falls back to kDefaultUrl. After Disconnect, the
  // next call here connects again, with a client that is new.
  if (!Current() && engine::Engine::HasCurrent()) {
    const char* url = std::getenv("TRUCO_BACKEND_URL");
    Connect(url && *url ? url : kDefaultUrl, engine::Engine::Current().dispatcher());
  }
  return Current() ? Current()->client.get() : nullptr;
}

cloud::BackendClient* BackendManager::ConnectedClient() { return Current() ? Current()->client.get() : nullptr; }

bool BackendManager::IsLoggedIn() {
  // Reads the slot directly and not through Client(), so asking about the session does not open a
  // connection.
  cloud::BackendClient* client = Current() ? Current()->client.get() : nullptr;
  return client && client->IsLoggedIn();
}

void BackendManager::LogOut() {
  if (IsLoggedIn()) Current()->client->LogOut();
}

// Flattens a sign-in answer into LoginData. The profile and account info may be absent, in which
// case their fields keep the defaults of LoginData; the same holds for the currency when the
// balances have no "GO" entry.
LoginData BackendManager::ConvertLoginData(const cloud::LoginResult& result) {
  const cloud::CombinedInfo& info = result.info;
  LoginData data;
  if (info.profile) {
    data.nickname = info.profile->displayName;
    data.url = info.profile->avatarUrl;
  }
  if (auto it = info.balances.find("GO"); it != info.balances.end()) data.currency = static_cast<int>(it->second);
  data.titleData = info.titleData;
  if (info.accountInfo) {
    data.androidId = info.accountInfo->androidDeviceId;
    // Account info decides when it is there: either a Facebook or a Google id makes the account
    // linked. The profile's platform list is consulted only without it, and there "gamecenter"
    // counts too.
    data.linked = !info.accountInfo->facebookId.empty() || !info.accountInfo->googleId.empty();
  } else if (info.profile) {
    for (const std::string& platform : info.profile->linkedPlatforms) {
      if (platform == "facebook" || platform == "google" || platform == "gamecenter") data.linked = true;
    }
  }
  for (const auto& [key, record] : info.userData) data.userData[key] = record.value;
  std::string stats;
  for (const cloud::StatisticData& s : info.statistics) {
    data.statsData[s.name] = static_cast<int>(s.value);
    // Builds one log line of name:value pairs parted by blanks, so a Leaderboard statistic of 120
    // reads "Leaderboard:120".
    if (!stats.empty()) stats += " ";
    stats += s.name + ":" + std::to_string(s.value);
  }
  Logg::LogInfo(Tag, "ConvertLoginData nickname=" + data.nickname + " url=" + data.url + " statsData=" + stats);
  std::string title;
  for (const auto& [key, value] : data.titleData) title += (title.empty() ? "" : " ") + key + "=" + value;
  Logg::Log(Tag, "ConvertLoginData " + title, LogLevel::Verbose);
  data.backendId = result.playerId;
  data.justCreated = result.newlyCreated;
  return data;
}

// Shared path of the sign-ins; login selects the client method to call. Unlike the other
// operations it uses Client(), so a sign-in may open the connection itself. failureLine is
// captured as a bare pointer and read when the answer arrives, so it must outlive the request; the
// callers pass string literals. fullReport chooses between the whole error report and its message
// for the log, while onerror gets the message either way.
void BackendManager::SignIn(Login login, const std::string& credential, const char* failureLine, bool fullReport,
                            std::function<void()> onsucceed, std::function<void(const std::string&)> onerror) {
  cloud::BackendClient* client = Client();
  if (!client) {
    // Nothing was sent, so a NetworkError with HTTP status 0 is made up here.
    // IsAuthoritativeRefusal then answers false for it, as for a server that did not reply.
    lastSignInError = cloud::ServiceError{cloud::ErrorCode::NetworkError, 1600, "NetworkError", "Backend not connected", 0};
    Logg::LogError(Tag, std::string(failureLine) + "backend not connected");
    if (onerror) onerror("Backend not connected");
    return;
  }
  (client->*login)(
      credential, true, LoginRequest(),
      [onsucceed](const cloud::LoginResult& result) {
        // Stored before the callback runs, so onsucceed can already read the new account from
        // loginData. A failed sign-in leaves the previous loginData in place.
        loginData = ConvertLoginData(result);
        if (onsucceed) onsucceed();
      },
      [failureLine, fullReport, onerror](const cloud::ServiceError& error) {
        lastSignInError = error;
        Logg::LogError(Tag, std::string(failureLine) + (fullReport ? error.Report() : error.message));
        if (onerror) onerror(error.message);
      });
}

bool BackendManager::IsAuthoritativeRefusal(const cloud::ServiceError& error) {
  // 403 counts as a refusal; 429 and 503 do not, nor does status 0. The code is tested as well, so
  // a NetworkError is not taken for a refusal whatever status it carries.
  return error.httpStatus >= 400 && error.httpStatus < 500 && error.httpStatus != 429 &&
         error.code != cloud::ErrorCode::NetworkError;
}

bool BackendManager::IsSessionRevoked(const cloud::ServiceError& error) {
  return error.code == cloud::ErrorCode::SessionRevoked;
}

void BackendManager::LoginGuest(const std::string& androidId, std::function<void()> onsucceed,
                                std::function<void(const std::string&)> onerror) {
  SignIn(&cloud::BackendClient::LoginWithAndroidDeviceId, androidId, "LoginAsGuest failed error=", false,
         std::move(onsucceed), std::move(onerror));
}

void BackendManager::LoginGoogle(const std::string& serverAuthCode, std::function<void()> onsucceed,
                                 std::function<void(const std::string&)> onerror) {
  SignIn(&cloud::BackendClient::LoginWithGoogle, serverAuthCode, "LoginGoogle failed error=", false,
         std::move(onsucceed), std::move(onerror));
}

void BackendManager::LoginFacebook(const std::string& token, std::function<void()> onsucceed,
                                   std::function<void(const std::string&)> onerror) {
  SignIn(&cloud::BackendClient::LoginWithFacebook, token, "LoginFB Failed error=", true, std::move(onsucceed),
         std::move(onerror));
}

void BackendManager::RetrieveUserNickname(std::function<void(const std::string&)> onsucceed,
                                          std::function<void()> onerror) {
  if (!IsLoggedIn()) {
    Logg::LogWarn(Tag, "RetrieveUserNickname failed client not logged in");
    if (onerror) onerror();
    return;
  }
  Client()->GetProfile(
      "", [onsucceed](const cloud::ProfileData& p) { if (onsucceed) onsucceed(p.displayName); },
      [onerror](const cloud::ServiceError& e) {
        Logg::LogError(Tag, "RetrieveUserNickname failed error=" + e.Report());
        if (onerror) onerror();
      });
}

void BackendManager::UploadUserNickname(const std::string& nickname, std::function<void()> onsucceed,
                                        std::function<void()> onfailed) {
  if (!IsLoggedIn()) {
    Logg::LogWarn(Tag, "UpdateUserNickname failed client not logged in");
    if (onfailed) onfailed();
    return;
  }
  Client()->SetDisplayName(
      nickname,
      [nickname, onsucceed](const std::string&) {
        // The nickname logged is the one sent, not the text the service returns. loginData keeps
        // the nickname from sign-in.
        Logg::LogInfo(Tag, "UpdateUserNickname succeed nickname=" + nickname);
        if (onsucceed) onsucceed();
      },
      [onfailed](const cloud::ServiceError& e) {
        Logg::LogError(Tag, "UpdateUserNickname failed " + e.name);
        if (onfailed) onfailed();
      });
}

void BackendManager::UpdateUserAvatar(const std::string& avatarUrl, std::function<void()> onsucceed,
                                      std::function<void()> onfailed) {
  if (!IsLoggedIn()) {
    Logg::LogWarn(Tag, "UpdateUserAvatar failed client not logged in");
    if (onfailed) onfailed();
    return;
  }
  Client()->SetAvatarUrl(
      avatarUrl,
      [avatarUrl, onsucceed] {
        Logg::LogInfo(Tag, "UpdateUserAvatar succeed avatarUrl=" + avatarUrl);
        if (onsucceed) onsucceed();
      },
      [onfailed](const cloud::ServiceError& e) {
        Logg::LogError(Tag, "UpdateUserAvatar failed " + e.name);
        if (onfailed) onfailed();
      });
}

void BackendManager::UploadLanguage(const std::string& lang) {
  if (!IsLoggedIn()) {
    Logg::LogWarn(Tag, "UploadLanguage failed client not logged in");
    return;
  }
  Client()->SetLanguage(
      lang, [lang] { Logg::LogInfo(Tag, "UploadLanguage succeed result=" + lang); },
      [](const cloud::ServiceError& e) { Logg::LogError(Tag, "UploadLanguage failed error=" + e.message); });
}

void BackendManager::LinkGoogle(const std::string& serverAuthCode, std::function<void()> onsucceed,
                                std::function<void(const std::string&)> onfailed) {
  if (!IsLoggedIn()) {
    Logg::LogError(Tag, "LinkGoogle Failed error=client not logged in");
    // Link failures reach the caller as text from ServiceErrorText, where the sign-ins pass the
    // service's own message. This branch sends nothing and leaves lastLinkError as it was.
    if (onfailed) onfailed(ServiceErrorText::Of(cloud::ErrorCode::NotAuthenticated));
    return;
  }
  Client()->LinkGoogle(
      serverAuthCode, true,
      [onsucceed] {
        Logg::LogInfo(Tag, "LinkGoogle succeed");
        if (onsucceed) onsucceed();
      },
      [onfailed](const cloud::ServiceError& e) {
        lastLinkError = e;
        Logg::LogError(Tag, "LinkGoogle Failed error=" + e.Report());
        if (onfailed) onfailed(ServiceErrorText::Of(e));
      });
}

void BackendManager::LinkFacebook(const std::string& token, std::function<void()> onsucceed,
                                  std::function<void(const std::string&)> onfailed) {
  if (!IsLoggedIn()) {
    Logg::LogError(Tag, "Failed to Login With Facebook error=client not logged in");
    if (onfailed) onfailed(ServiceErrorText::Of(cloud::ErrorCode::NotAuthenticated));
    return;
  }
  Client()->LinkFacebook(
      token, true,
      [onsucceed] {
        Logg::LogInfo(Tag, "LinkFB succeed");
        if (onsucceed) onsucceed();
      },
      [onfailed](const cloud::ServiceError& e) {
        // Recorded before onfailed runs, so the callback can look at the full error behind the
        // text it is given. LinkGoogle writes the same field, so it holds the latest failure of
        // either.
        lastLinkError = e;
        Logg::LogError(Tag, "Failed to Login With Facebook error=" + e.Report());
        if (onfailed) onfailed(ServiceErrorText::Of(e));
      });
}

void BackendManager::Raise(const std::string& eventName, const std::map<std::string, std::string>& parameters) {
  if (!IsLoggedIn()) {
    Logg::LogWarn(Tag, "Analytics failed client not logged in");
    return;
  }
  // The caller gets no result; the outcome goes only to the log. The name is captured by copy
  // because the answer comes after Raise has returned.
  Client()->WritePlayerEvent(
      eventName, parameters, [eventName] { Logg::LogInfo(Tag, "Raise succeed eventName=" + eventName); },
      [](const cloud::ServiceError& e) { Logg::LogError(Tag, "Raise failed error=" + e.Report()); });
}

}  // namespace truco
