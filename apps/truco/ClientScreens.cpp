#include "apps/truco/ClientScreens.h"

#include "apps/truco/ArtGalleryScreen.h"
#include "game/screens/GameScreens.h"
#include "platform/engine/core/SceneManager.h"
#ifdef TRUCO_HAVE_MATCH_VIEW
#include "game/screens/match/MatchScreenView.h"
#endif

namespace truco {

void ClientScreens::RegisterAll(engine::SceneManager& scenes) {
#ifdef TRUCO_HAVE_MATCH_VIEW
  // The match screen's drawing joins the game's screens before they register.
  MatchScreenView::Install();
#endif
  GameScreens::Register(scenes);
  // Review screens come after the game's, so the game's places stay as they are.
  scenes.RegisterScene(ArtGalleryScreen::Definition());
}

}  // namespace truco
