/*
 * Runs the backend and the identity provider inside the test process behind one HTTP server, and
 * points the game's process-wide clients at it. Requests whose target starts with the provider's
 * prefix go to the provider, the rest to the backend. Operator calls the backend's handler
 * directly, so it does not depend on the server still running. ConnectGame changes global state
 * that outlives this object, so it needs a matching DisconnectGame.
 */
#include "tests/harness/LocalServices.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "game/backend/BackendManager.h"
#include "game/backend/ImageDownloader.h"
#include "game/screens/login/UniqueDeviceLinkingPanel.h"
#include "game/state/ServiceAddress.h"
#include "platform/engine/core/Engine.h"
#include "platform/social/AccountPrompt.h"
#include "platform/social/FacebookManager.h"
#include "platform/social/GoogleManager.h"
#include "platform/social/IdentityProvider.h"
#include "platform/social/SocialConnection.h"

namespace truco {

LocalServices::LocalServices(const std::function<void(cloud::BackendOptions&)>& configure) {
  // The process id and this counter keep test processes running side by side, and several
  // instances in one process, out of each other's database.
  static std::atomic<int> made{0};
  const char* tmp = std::getenv("TRUCO_TEST_TMP");
  dir_ = (std::filesystem::path(tmp ? tmp : "/tmp") /
          ("local-services-" + std::to_string(::getpid()) + "-" + std::to_string(made++)))
             .string();
  // An earlier process with the same id may have left its files here, and the database must start
  // empty.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  cloud::BackendOptions options;
  options.dataDir = dir_;
  const char* source = std::getenv("TRUCO_SOURCE_DIR");
  options.seedFile = std::string(source ? source : ".") + "/assets/backend/seed.json";
  options.operatorKey = kOperatorKey;
  options.identitySecret = kIdentitySecret;
  // Runs after the defaults, so it can override them, but it reaches only the backend's options:
  // the provider below takes kIdentitySecret directly.
  if (configure) configure(options);
  backend_ = std::make_unique<cloud::BackendService>(options);
  std::string error;
  EXPECT_TRUE(backend_->Start(&error)) << error;
  social::IdentityProviderOptions idp;
  idp.secret = kIdentitySecret;
  provider_ = std::make_unique<social::IdentityProvider>(idp);
  server_.SetRequestHandler([this](const net::HttpRequest& r) {
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    if (r.target.rfind(social::IdentityProvider::kPathPrefix, 0) == 0) return provider_->Handle(r);
    return backend_->Handle(r);
  });
  serving_ = server_.Start(&error);
  EXPECT_TRUE(serving_) << error;
  // The port is read once the server has started, so the provider learns its public address only
  // now.
  url_ = "http://127.0.0.1:" + std::to_string(server_.Port());
  provider_->SetPublicUrl(url_);
}

void LocalServices::ConnectGame(engine::Engine& engine, const std::string& storeDirectory,
                                const std::string& deviceId, const std::string& idpUser) {
  UniqueDeviceLinkingPanel::Instance()->deviceIdentifier = [deviceId] { return deviceId; };
  // The services the reachability check asks.
  EXPECT_TRUE(ServiceAddress::Set(url_));
  BackendManager::Connect(url_, engine.dispatcher());
  social::SocialConnection::Connect(url_, engine.dispatcher(), storeDirectory + "/social.json");
  social::AccountPrompt::Install(idpUser.empty() ? nullptr : social::AccountPrompt::Fixed(idpUser));
}

void LocalServices::DisconnectGame() {
  ImageDownloader::Shutdown();
  social::SocialConnection::Disconnect();
  social::FacebookManager::Reset();
  social::GoogleManager::Reset();
  social::AccountPrompt::Install(nullptr);
  BackendManager::Disconnect();
  ServiceAddress::Clear();
}

// The server stops first, because its handler uses the backend and the provider. The directory
// goes last, after the backend has stopped using it; the error code keeps a failed removal from
// throwing out of the destructor.
LocalServices::~LocalServices() {
  StopServer();
  backend_->Stop();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

// The flag lets a test stop the server early and the destructor call this again.
void LocalServices::StopServer() {
  if (serving_) server_.Stop();
  serving_ = false;
}

boost::json::value LocalServices::Operator(const std::string& method, const std::string& path,
                                           const std::string& body) {
  net::HttpRequest r;
  r.method = method;
  r.target = path;
  r.body = body;
  r.headers["authorization"] = std::string("Bearer ") + kOperatorKey;
  r.headers["content-type"] = "application/json";
  r.remoteAddress = "127.0.0.1";
  boost::system::error_code ec;
  boost::json::value v = boost::json::parse(backend_->Handle(r).body, ec);
  return ec ? boost::json::value() : v;
}

}  // namespace truco
