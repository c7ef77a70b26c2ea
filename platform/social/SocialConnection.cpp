/*
 * Holds the one connection the social services share and controls its lifetime. Connect builds an
 * IO thread, an HTTP client on it, the provider client on that, and the state store; Disconnect
 * saves the state and takes the rest down in reverse. What Client and State hand out from a
 * connection dies with it, on Disconnect or the next Connect.
 */
#include "platform/social/SocialConnection.h"

#include "platform/engine/store/DataDirectory.h"
#include "platform/engine/store/KeyValueStore.h"
#include "platform/net/HttpClient.h"
#include "platform/net/IoThread.h"
#include "platform/social/IdentityProviderClient.h"

namespace social {
namespace {

struct Connection {
  net::IoThread io{1};
  std::unique_ptr<net::HttpClient> http;
  std::unique_ptr<IdentityProviderClient> client;
  std::unique_ptr<engine::KeyValueStore> state;
};

std::unique_ptr<Connection>& Current() {
  static std::unique_ptr<Connection> connection;
  return connection;
}

}  // namespace

void SocialConnection::Connect(const std::string& baseUrl, engine::Dispatcher& dispatcher,
                               const std::string& statePath) {
  Disconnect();
  auto c = std::make_unique<Connection>();
  c->io.Start();
  net::HttpClientOptions options;
  // The provider's page waits on no one: a slow provider is a failed sign-in.
  options.timeout = std::chrono::milliseconds(8000);
  options.maxResponseBytes = 1 << 20;
  c->http = std::make_unique<net::HttpClient>(c->io, &dispatcher, options);
  c->client = std::make_unique<IdentityProviderClient>(*c->http, baseUrl);
  const std::string path = statePath.empty() ? engine::DataDirectory::Path() + "/" + kStateFile : statePath;
  c->state = std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::Options{path, {}});
  // Published last, so Client and State never see a half-built connection.
  Current() = std::move(c);
}

void SocialConnection::Disconnect() {
  auto& c = Current();
  if (!c) return;
  c->state->Save();
  // The client refers to http, so it must go first; with it gone, answers still on their way are
  // ignored.
  c->client.reset();
  c->http.reset();
  c->io.Stop();
  c.reset();
}

IdentityProviderClient* SocialConnection::Client() { return Current() ? Current()->client.get() : nullptr; }

engine::KeyValueStore& SocialConnection::State() {
  if (Current()) return *Current()->state;
  // Values put here while disconnected are not copied into the file by a later Connect.
  static engine::KeyValueStore memory(engine::KeyValueStore::Options{});
  return memory;
}

}  // namespace social
