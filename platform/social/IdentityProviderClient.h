#pragma once
// The social services' side of the wire to the identity provider: list its
// accounts, authorise one (a Facebook access token or a Google server
// authorisation code comes back), read the profile of an access token. Each
// call is sent once; its answer reaches one callback, on the main thread when
// the HttpClient delivers there. Credentials are never logged.
// Main thread only.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace boost::json {
class object;
}
namespace net {
class HttpClient;
struct HttpClientRequest;
struct HttpClientResult;
}

namespace social {

struct ProviderError {
  int status = 0;        // 0: no answer at all
  std::string code;      // "TokenExpired", "AccountNotFound"... or "NetworkError"
  std::string message;   // fit to show after "Error: "
  bool Authoritative() const { return status != 0 && status < 500; }
};

struct ProviderAccounts {
  std::string issuer;
  std::vector<std::string> names;
};

struct Authorization {
  std::string userId;
  std::string name;
  std::string picture;
  std::string credential;  // the access token or the server authorisation code
};

struct ProviderProfile {
  std::string id;
  std::string raw;  // the answer as it came
  bool hasName = false;
  std::string name;
  bool hasPicture = false;
  std::string pictureUrl;
};

class IdentityProviderClient {
 public:
  template <class T>
  using On = std::function<void(const T&)>;
  using OnError = std::function<void(const ProviderError&)>;

  IdentityProviderClient(net::HttpClient& http, std::string baseUrl);
  ~IdentityProviderClient();

  void ListAccounts(const std::string& provider, On<ProviderAccounts> onSuccess, OnError onError);
  void Authorize(const std::string& provider, const std::string& name, bool create, On<Authorization> onSuccess,
                 OnError onError);
  // fields as a profile service takes them: "name,picture.height(128)".
  void Me(const std::string& accessToken, const std::string& fields, On<ProviderProfile> onSuccess,
          OnError onError);

  const std::string& BaseUrl() const { return baseUrl_; }
  // Calls sent whose answer has not been delivered yet.
  std::size_t CallsInFlight() const { return inFlight_->load(); }

 private:
  // Sends the request; onObject gets the object of a 200 answer, onError any
  // other outcome. Neither runs once this client is gone.
  void SendForObject(net::HttpClientRequest&& request,
                     std::function<void(const boost::json::object&, const net::HttpClientResult&)> onObject,
                     OnError onError);

  net::HttpClient& http_;
  std::string baseUrl_;
  std::shared_ptr<bool> alive_;
  std::shared_ptr<std::atomic<std::size_t>> inFlight_ = std::make_shared<std::atomic<std::size_t>>(0);
};

}  // namespace social
