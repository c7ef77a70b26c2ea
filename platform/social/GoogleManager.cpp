/*
 * Signs a person in to Google through the identity provider client. The server authorisation code
 * stays in memory, and only the account's name goes into the kept state. After Initialize,
 * LoginGoogle tries the remembered account silently and turns to Prompt when there is none or the
 * attempt fails. Both routes end in Authorize, which stores the code, profile and name before it
 * reports success.
 */
#include "platform/social/GoogleManager.h"

#include "platform/engine/core/Debug.h"
#include "platform/engine/store/KeyValueStore.h"
#include "platform/social/AccountPrompt.h"
#include "platform/social/IdentityProviderClient.h"
#include "platform/social/SocialConnection.h"

namespace social {
namespace {

void Log(const std::string& line) { engine::Debug::Log(std::string(GoogleManager::Tag) + ": " + line); }
void LogError(const std::string& line) { engine::Debug::LogError(std::string(GoogleManager::Tag) + ": " + line); }

}  // namespace

void GoogleManager::Initialize() {
  if (!SocialConnection::Client()) {
    LogError("Initialize failed: no identity provider configured");
    return;
  }
  // Puts the defaults back, so changes made to the configuration before this call are lost.
  configuration = GoogleClientConfiguration{};
  isInitialized = true;
  Log("GoogleManager.Initialize done");
}

void GoogleManager::LoginGoogle(std::function<void()> onsucceed, std::function<void(const std::string&)> onfailed) {
  // Never empty, even if the caller passed no callback, so Prompt and Authorize can call their
  // onfailed without testing it.
  auto fail = [onfailed](const std::string& error) {
    LogError("LoginGoogle failed error=" + error);
    if (onfailed) onfailed(error);
  };
  if (!isInitialized || !SocialConnection::Client()) return fail("Google sign-in is not initialised");
  const std::string remembered = SocialConnection::State().GetString(kAccountKey);
  if (remembered.empty()) return Prompt(std::move(onsucceed), fail);
  // Signed in before on this device: a fresh code without asking anyone.
  Authorize(remembered, false, onsucceed, [onsucceed, fail](const std::string& error) {
    (void)error;
    // The reason of the silent attempt is dropped; the caller hears of a failure only if the
    // prompt fails too.
    Prompt(onsucceed, fail);
  }, true);
}

void GoogleManager::Prompt(std::function<void()> onsucceed, std::function<void(const std::string&)> onfailed) {
  if (!AccountPrompt::Installed()) return onfailed(AccountPrompt::kNoOneToAsk);
  SocialConnection::Client()->ListAccounts(
      "google",
      [onsucceed, onfailed](const ProviderAccounts& known) {
        AccountPrompt::Ask({"google", known.issuer, known.names},
                           [onsucceed, onfailed](std::optional<AccountChoice> choice) {
                             if (!choice) return onfailed(AccountPrompt::kCancelled);
                             Authorize(choice->name, choice->create, onsucceed, onfailed, false);
                           });
      },
      [onfailed](const ProviderError& e) { onfailed(e.message); });
}

// The silent flag marks an attempt with the remembered name and matters only on failure: a refusal
// forgets that name, while other errors leave it for the next try.
void GoogleManager::Authorize(const std::string& name, bool create, std::function<void()> onsucceed,
                              std::function<void(const std::string&)> onfailed, bool silent) {
  IdentityProviderClient* client = SocialConnection::Client();
  if (!client) return onfailed("No identity provider configured");
  client->Authorize(
      "google", name, create,
      [onsucceed](const Authorization& a) {
        serverAuthCode_ = a.credential;
        userData = UserData{a.name, a.picture, 0};
        // Keeps the name from the answer, not the one asked for: the provider ignores case when it
        // matches names, so the two may differ.
        SocialConnection::State().SetString(kAccountKey, a.name);
        SocialConnection::State().SaveSoon();
        if (warmPicture && !a.picture.empty()) warmPicture(a.picture);
        Log("LoginGoogle succeed GoogleData nickname=" + a.name + " AvatarURL=" + a.picture);
        if (onsucceed) onsucceed();
      },
      [onfailed, silent](const ProviderError& e) {
        // A remembered account the provider no longer knows is forgotten.
        if (silent && e.Authoritative()) {
          SocialConnection::State().DeleteKey(kAccountKey);
          SocialConnection::State().SaveSoon();
        }
        onfailed(e.message);
      });
}

// Forgetting the account as well makes the next LoginGoogle ask the person instead of signing in
// silently.
void GoogleManager::LogOut() {
  serverAuthCode_.clear();
  userData = {};
  if (SocialConnection::State().HasKey(kAccountKey)) {
    SocialConnection::State().DeleteKey(kAccountKey);
    SocialConnection::State().SaveSoon();
  }
}

// Leaves the remembered account in the kept state, so a later Initialize and LoginGoogle can still
// sign in silently.
void GoogleManager::Reset() {
  isInitialized = false;
  serverAuthCode_.clear();
  userData = {};
}

}  // namespace social
