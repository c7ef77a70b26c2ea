#pragma once
// The backend's routes: each is a function from a checked request to a JSON
// answer, throwing ApiError for anything it refuses. BackendService wraps
// them with the limits, the error replies, logging and counters.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <boost/json/object.hpp>

#include "platform/net/HttpRequest.h"
#include "platform/cloud/server/SessionCache.h"
#include "platform/net/HttpResponse.h"

namespace cloud {

class BackendStore;
class IdentityVerifier;
class SeedData;
struct BackendOptions;

class BackendRoutes {
 public:
  BackendRoutes(BackendStore& store, const SeedData& seed, const BackendOptions& options,
                IdentityVerifier& verifier);

  // Throws ApiError; the body limit was checked by the caller.
  net::HttpResponse Handle(const net::HttpRequest& request, std::int64_t now);
  bool HasRoute(const std::string& path) const { return routes_.count(path) > 0; }

  // "2026-12-21T00:00:00Z" (milliseconds dropped).
  static std::string FormatTime(std::int64_t unixMs);

  struct Call {
    const net::HttpRequest& request;
    boost::json::object body;
    std::string playerId;  // empty on routes without a session
    std::int64_t now = 0;
  };
  enum class Access { Public, Session, Operator };
  using Handler = std::function<boost::json::object(Call&)>;
  // Route tables kept in files of their own add their routes through this.
  void Add(const std::string& method, const std::string& path, Access access, Handler handler);

 private:
  struct Route {
    std::string method;
    Access access;
    std::function<boost::json::object(Call&)> handler;
  };

  void AddRoutes();
  std::string Authenticate(const net::HttpRequest& request, std::int64_t now);

  boost::json::object SignIn(Call& call, int kind, const char* credentialField);
  boost::json::object CombinedInfo(const std::string& playerId, const boost::json::object& infoRequest,
                                   std::int64_t now);
  boost::json::object Link(Call& call, int kind, const char* credentialField);
  boost::json::object Board(Call& call, bool aroundPlayer);
  boost::json::object Currency(Call& call, int sign);
  std::int64_t VersionFor(const boost::json::object& body, const std::string& statistic, std::int64_t now,
                          bool forWrite);

  BackendStore& store_;
  const SeedData& seed_;
  const BackendOptions& options_;
  IdentityVerifier& verifier_;
  std::map<std::string, std::vector<Route>> routes_;
  SessionCache sessions_;
};

}  // namespace cloud
