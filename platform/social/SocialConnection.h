#pragma once
// What the two social services share: the wire to the identity provider
// (at the game services' address) and the services' own state kept between
// runs of the program (the Facebook access token, the Google account last
// signed in), in a file of their own beside the game's store, as a social
// client keeps its state apart from the game's. Main thread only.

#include <memory>
#include <string>

namespace engine {
class Dispatcher;
class KeyValueStore;
}  // namespace engine

namespace social {

class IdentityProviderClient;

class SocialConnection {
 public:
  static constexpr const char* kStateFile = "social.json";

  // statePath empty: <data directory>/social.json.
  static void Connect(const std::string& baseUrl, engine::Dispatcher& dispatcher, const std::string& statePath = "");
  static void Disconnect();
  // Null when not connected.
  static IdentityProviderClient* Client();
  // The services' kept state; in memory when not connected.
  static engine::KeyValueStore& State();
};

}  // namespace social
