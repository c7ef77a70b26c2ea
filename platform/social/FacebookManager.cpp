/*
 * Signs a person in to Facebook through the identity provider client and keeps the access token in
 * the social services' key-value state. LogIn first checks the kept token through
 * RetrieveLoginStatus if the stored mode is Facebook, and otherwise, or when that fails, goes to
 * LogInPrompt, which lists the accounts, asks for one and authorises it. RetrieveData then uses
 * the token to fill userData. Results come through callbacks, which can run before the method
 * returns, as when there is no client.
 */
#include "platform/social/FacebookManager.h"

#include "platform/engine/core/Debug.h"
#include "platform/engine/store/KeyValueStore.h"
#include "platform/social/AccountPrompt.h"
#include "platform/social/IdentityProviderClient.h"
#include "platform/social/SocialConnection.h"

namespace social {
namespace {

void Log(const std::string& line) { engine::Debug::Log(std::string(FacebookManager::Tag) + ": " + line); }
void LogError(const std::string& line) { engine::Debug::LogError(std::string(FacebookManager::Tag) + ": " + line); }

// Clearing removes the key itself instead of storing an empty value, and either change is followed
// by a request to save.
void KeepToken(const std::string& token) {
  engine::KeyValueStore& state = SocialConnection::State();
  if (token.empty()) {
    state.DeleteKey(FacebookManager::kTokenKey);
  } else {
    state.SetString(FacebookManager::kTokenKey, token);
  }
  state.SaveSoon();
}

}  // namespace

// Tells only that a token is kept and Init succeeded in this run, not that the provider still
// accepts the token; RetrieveLoginStatus asks that.
bool FacebookManager::IsLoggedIn() { return initialized_ && !GetAccessToken().empty(); }

std::string FacebookManager::GetAccessToken() { return SocialConnection::State().GetString(kTokenKey); }

// May be called again: the flag then follows whether a client is present at that moment.
void FacebookManager::Init(std::function<void()> callback) {
  // The provider needs no set-up beyond the kept state, which is read on use.
  initialized_ = SocialConnection::Client() != nullptr;
  if (!initialized_) {
    LogError("Init failed: no identity provider configured");
    return;  // the caller's wait for IsInitialized times out
  }
  Log("Init activated");
  if (callback) callback();
}

void FacebookManager::LogIn(std::function<void()> onsucceed, std::function<void(const std::string&)> onfail) {
  // A hook that was not set counts as another mode, so the person is asked straight away.
  if (!storedModeIsFacebook || !storedModeIsFacebook()) return LogInPrompt(std::move(onsucceed), std::move(onfail));
  Log("LogIn: LoginMode=Facebook -> exppress login");
  // On a refusal the token is already cleared when LogInPrompt runs, so the person is asked. After
  // any other failure the token is still there, and with Init done LogInPrompt reports success
  // without asking.
  RetrieveLoginStatus([onsucceed](const std::string&) { if (onsucceed) onsucceed(); },
                      [onsucceed, onfail](const std::string&) { LogInPrompt(onsucceed, onfail); });
}

void FacebookManager::RetrieveLoginStatus(std::function<void(const std::string&)> onsucceed,
                                          std::function<void(const std::string&)> onfail) {
  IdentityProviderClient* client = SocialConnection::Client();
  const std::string token = GetAccessToken();
  if (!client || token.empty()) {
    Log("RetrieveLoginStatus failed");
    if (onfail) onfail("Access Token could not be retrieved");
    return;
  }
  // Only whether the provider answers matters here: the id goes to the log, and the caller gets
  // back the token that was sent.
  client->Me(
      token, "id",
      [token, onsucceed](const ProviderProfile& me) {
        Log("RetrieveLoginStatus succeed userid=" + me.id);
        if (onsucceed) onsucceed(token);
      },
      [onfail](const ProviderError& e) {
        // Only the provider's own refusal ends the kept log-in.
        if (e.Authoritative()) KeepToken("");
        LogError("RetrieveLoginStatus failed with an error=" + e.message);
        if (onfail) onfail(e.message);
      });
}

void FacebookManager::LogInPrompt(std::function<void()> onsucceed, std::function<void(const std::string&)> onfail) {
  if (IsLoggedIn()) {
    engine::Debug::LogWarning(std::string(Tag) + ": LogInPrompt already logged in");
    if (onsucceed) onsucceed();
    return;
  }
  IdentityProviderClient* client = SocialConnection::Client();
  // Holds its own copy of onfail, because the callbacks that carry it may run after this method
  // has returned.
  auto fail = [onfail](const std::string& error) {
    LogError("LogInPrompt onfail Error=" + error + "\n RawResult=");
    if (onfail) onfail(error);
  };
  if (!client) return fail("No identity provider configured");
  if (!AccountPrompt::Installed()) return fail(AccountPrompt::kNoOneToAsk);
  // Three steps chained by callbacks: the known accounts, the person's choice, the authorisation.
  // A failure in any of them ends in the same fail.
  client->ListAccounts(
      "facebook",
      [onsucceed, fail](const ProviderAccounts& known) {
        AccountPrompt::Ask({"facebook", known.issuer, known.names},
                           [onsucceed, fail](std::optional<AccountChoice> choice) {
                             // Looked up again instead of captured: the person may take a while to
                             // answer, and the earlier pointer need not be valid by then.
                             IdentityProviderClient* c = SocialConnection::Client();
                             if (!choice) return fail(AccountPrompt::kCancelled);
                             if (!c) return fail("No identity provider configured");
                             c->Authorize(
                                 "facebook", choice->name, choice->create,
                                 [onsucceed](const Authorization& a) {
                                   // Stored before onsucceed runs, so the caller can go on to
                                   // RetrieveData from inside its callback.
                                   KeepToken(a.credential);
                                   Log("LogInPrompt onsucceed");
                                   if (onsucceed) onsucceed();
                                 },
                                 [fail](const ProviderError& e) { fail(e.message); });
                           });
      },
      [fail](const ProviderError& e) { fail(e.message); });
}

void FacebookManager::RetrieveData(std::function<void(const UserData&)> onsucceed,
                                   std::function<void(const std::string&)> onfail) {
  IdentityProviderClient* client = SocialConnection::Client();
  const std::string token = GetAccessToken();
  if (!client || token.empty()) {
    LogError("RetrieveData failed result=not logged in");
    if (onfail) onfail("Not logged in to Facebook");
    return;
  }
  client->Me(
      token, "name,picture.height(128)",
      [onsucceed](const ProviderProfile& me) {
        // Built apart from userData, which keeps the previous profile if the request fails. A
        // missing name or picture is logged and left at its default, and the call still succeeds.
        UserData data;
        if (me.hasName) {
          data.nickname = me.name;
        } else {
          LogError("RetrieveData error: data have name field!");
        }
        if (me.hasPicture) {
          data.url = me.pictureUrl;
          if (warmPicture && !data.url.empty()) warmPicture(data.url);
          Log(" set avatar url=" + data.url);
        } else {
          LogError("RetrieveData error data dont have picture field!");
        }
        Log("RetrieveData succeed rawResult=" + me.raw);
        userData = data;
        if (onsucceed) onsucceed(userData);
      },
      [onfail](const ProviderError& e) {
        LogError("RetrieveData failed result=" + e.message);
        if (onfail) onfail(e.message);
      });
}

void FacebookManager::LogOut() {
  // A sign-out forgets the kept log-in even before the client is set up.
  if (!GetAccessToken().empty()) KeepToken("");
}

// Touches only values in memory: the kept token and the installed hooks remain, and Init has to
// run again before IsLoggedIn can be true.
void FacebookManager::Reset() {
  initialized_ = false;
  userData = {};
}

}  // namespace social
