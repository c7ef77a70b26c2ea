#include "apps/truco/ClientServices.h"

#include "game/backend/BackendManager.h"
#include "game/backend/ImageDownloader.h"
#include "game/screens/economy/AdsManager.h"
#include "game/state/ServiceAddress.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/social/FacebookManager.h"
#include "platform/social/GoogleManager.h"
#include "platform/social/SocialConnection.h"

namespace truco {

ClientServices::ClientServices(engine::Engine& engine) {
  if (!ServiceAddress::IsSet()) return;
  BackendManager::Connect(ServiceAddress::Get(), engine.dispatcher());
  // The social services' identity provider answers at the same address.
  social::SocialConnection::Connect(ServiceAddress::Get(), engine.dispatcher());
  // So does the rewarded-video service.
  AdsManager::Connect(ServiceAddress::Get(), engine.dispatcher());
  engine::Debug::Log("services: address=" + ServiceAddress::Get());
}

// Also ends a connection the game made on first use: its results go through
// this engine's dispatcher.
ClientServices::~ClientServices() {
  ImageDownloader::Shutdown();
  AdsManager::Disconnect();
  social::SocialConnection::Disconnect();
  social::FacebookManager::Reset();
  social::GoogleManager::Reset();
  BackendManager::Disconnect();
}

}  // namespace truco
