#pragma once
// The local identity provider: it plays the part of the social services on
// one machine. A person picks or creates an account at it (a name per
// provider, "facebook" or "google"); it issues a Facebook-style access token
// or a Google-style server authorisation code, both signed with the identity
// secret the game backend verifies, answers the profile ("me") for an access
// token, and serves each account's picture. No sockets here: the server
// routes requests under kPathPrefix to Handle.
//
// There are no passwords at this provider, so by default it answers only
// callers on the loopback address: it is for playing on one machine.
// Thread-safe (Handle runs on the server's threads).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

namespace engine {
class AtomicFileWriter;
}

namespace social {

struct IdentityProviderOptions {
  std::string secret;   // required: signs tokens and codes
  std::string dataDir;  // the accounts file lives here; empty keeps them in memory
  // How clients reach this server ("http://127.0.0.1:8080"); picture
  // addresses are made from it.
  std::string publicUrl;
  std::int64_t accessTokenSeconds = 7 * 24 * 3600;
  std::int64_t authCodeSeconds = 600;
  std::size_t maxAccountsPerProvider = 1000;
  bool loopbackOnly = true;
  std::function<std::int64_t()> nowMs;  // default: the system clock
};

class IdentityProvider {
 public:
  static constexpr const char* kName = "the local identity provider";
  static constexpr const char* kPathPrefix = "/idp/";
  static constexpr const char* kAccountsFile = "identity-provider.json";
  static constexpr int kPictureSize = 128;

  explicit IdentityProvider(IdentityProviderOptions options);
  ~IdentityProvider();

  // Reads the accounts file; false with *error when it exists but is damaged.
  bool Load(std::string* error);
  net::HttpResponse Handle(const net::HttpRequest& request);

  void SetPublicUrl(std::string url);
  // The provider's user id of a name: stable, and the same name at the other
  // provider is another person.
  static std::string SubjectFor(const std::string& provider, const std::string& name);
  // Empty when the name is fit for an account, else why not.
  static std::string CheckName(const std::string& name);
  static bool IsProvider(const std::string& provider) { return provider == "facebook" || provider == "google"; }

 private:
  struct Account {
    std::string name;
    std::string subject;
  };
  net::HttpResponse Accounts(const net::HttpRequest& request);
  net::HttpResponse Authorize(const net::HttpRequest& request);
  net::HttpResponse Me(const net::HttpRequest& request);
  net::HttpResponse Picture(const std::string& file);
  std::string PictureUrl(const std::string& provider, const std::string& subject) const;
  const Account* Find(const std::string& provider, const std::string& name) const;
  std::string Serialize() const;
  std::int64_t NowMs() const;

  IdentityProviderOptions options_;
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<Account>> accounts_;  // by provider, in creation order
  std::map<std::string, std::string> pictures_;           // subject -> PNG, made on first ask
  std::unique_ptr<engine::AtomicFileWriter> writer_;
};

}  // namespace social
