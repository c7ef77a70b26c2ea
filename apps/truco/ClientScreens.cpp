#include "apps/truco/ClientScreens.h"

#include "apps/truco/ArtGalleryScreen.h"
#include "platform/engine/core/SceneManager.h"

namespace truco {

void ClientScreens::RegisterAll(engine::SceneManager& scenes) {
  scenes.RegisterScene(ArtGalleryScreen::Definition());
}

}  // namespace truco
