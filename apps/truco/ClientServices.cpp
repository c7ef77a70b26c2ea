#include "apps/truco/ClientServices.h"

#include "game/backend/BackendManager.h"
#include "game/state/ServiceAddress.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"

namespace truco {

ClientServices::ClientServices(engine::Engine& engine) {
  if (!ServiceAddress::IsSet()) return;
  BackendManager::Connect(ServiceAddress::Get(), engine.dispatcher());
  engine::Debug::Log("services: address=" + ServiceAddress::Get());
}

// Also ends a connection the game made on first use: its results go through
// this engine's dispatcher.
ClientServices::~ClientServices() { BackendManager::Disconnect(); }

}  // namespace truco
