#include "apps/truco/ClientScreens.h"

#include "apps/truco/ArtGalleryScreen.h"
#include "game/backend/BackendMatchRewards.h"
#include "game/screens/GameScreens.h"
#include "game/screens/menu/MenuReviewScreens.h"
#include "game/screens/online/OnlineLobbyScreen.h"
#include "game/screens/match/online/OnlineMatchReview.h"
#include "platform/engine/core/SceneManager.h"
#ifdef TRUCO_HAVE_MATCH_VIEW
#include "game/screens/match/MatchView.h"
#endif

namespace truco {

std::shared_ptr<GameScreens> ClientScreens::RegisterAll(engine::SceneManager& scenes) {
  MatchScreenLooks looks;
#ifdef TRUCO_HAVE_MATCH_VIEW
  looks = MatchView::Looks();
#endif
  // A won match pays on the device and, signed in, on the account.
  auto screens = GameScreens::Register(scenes, std::move(looks), MatchRewards(BackendMatchRewards::Seams()));
  // Review screens come after the game's, so the game's places stay as they are.
  scenes.RegisterScene(ArtGalleryScreen::Definition());
  MenuReviewScreens::Register(scenes);
  OnlineLobbyScreen::RegisterReviewScreens(scenes);
  OnlineMatchReview::Register(scenes);
  return screens;
}

}  // namespace truco
