#pragma once
// The game services of one machine on a loopback port, as truco-server runs
// them (the backend and the identity provider), over a fresh database in a
// scratch directory: what the screen tests point the game at. The operator's routes are read straight from the
// service (no socket); a stopped server leaves the game with nobody to answer.

#include <boost/json.hpp>
#include <functional>
#include <memory>
#include <string>

#include "platform/cloud/server/BackendService.h"
#include "platform/net/HttpServer.h"

namespace engine {
class Engine;
}
namespace social {
class IdentityProvider;
}

namespace truco {

class LocalServices {
 public:
  static constexpr const char* kOperatorKey = "local-services-operator";
  static constexpr const char* kIdentitySecret = "local-services-identity";

  explicit LocalServices(const std::function<void(cloud::BackendOptions&)>& configure = {});
  ~LocalServices();
  LocalServices(const LocalServices&) = delete;
  LocalServices& operator=(const LocalServices&) = delete;

  const std::string& url() const { return url_; }
  cloud::BackendService& backend() { return *backend_; }
  // The backend's answer to the operator's request (null when not JSON).
  boost::json::value Operator(const std::string& method, const std::string& path, const std::string& body = "");
  // The port stops answering.
  void StopServer();

  // Points the game of `engine` at these services as the client does: the
  // backend, the social sign-ins (their state in `storeDirectory`), the
  // device's identifier and, when given, the provider's account to pick.
  void ConnectGame(engine::Engine& engine, const std::string& storeDirectory, const std::string& deviceId,
                   const std::string& idpUser = "");
  // Undoes ConnectGame (before the engine goes).
  static void DisconnectGame();

 private:
  std::string dir_, url_;
  std::unique_ptr<cloud::BackendService> backend_;
  std::unique_ptr<social::IdentityProvider> provider_;
  net::HttpServer server_;
  bool serving_ = false;
};

}  // namespace truco
