/*
 * Registers scenes that build the whole menu and go straight to one panel or popup. Each scene
 * calls BuildMenu with the panel to start on and, where something must open on top, a callback
 * handed to a FirstFrameOpener. The leaderboard scene first puts a made-up ranking into
 * LeaderboardPanel's shared cache, so the board has rows without a download.
 */
#include "game/screens/menu/MenuReviewScreens.h"

#include <chrono>
#include <functional>
#include <memory>

#include "game/screens/FirstFrameOpener.h"
#include "game/screens/QMTools.h"
#include "game/screens/menu/GameMenuScreen.h"
#include "game/screens/menu/LeaderboardPanel.h"
#include "game/screens/menu/LeaderboardWinnersPanel.h"
#include "game/screens/menu/MenuMainController.h"
#include "game/screens/menu/MenuMainScreen.h"
#include "game/screens/menu/OfflineGameController.h"
#include "game/screens/menu/PanelContato.h"
#include "game/screens/menu/StatsController.h"
#include "game/screens/menu/UILeaderboardItem.h"
#include "game/util/WallClock.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/core/Task.h"

namespace truco {

namespace {

// GameMenuScreen must come before MenuMainScreen, which looks up the canvas it makes. firstPanel
// is set after Build has already activated the controller, so it counts only if read later than
// Awake.
void BuildMenu(int firstPanel, std::function<void()> open) {
  QMTools::Instance();
  GameMenuScreen::Build();
  MenuMainController* menu = MenuMainScreen::Build();
  if (menu) menu->firstPanel = firstPanel;
  engine::Object* o = engine::Object::Create("ReviewOpener");
  o->AddComponent<FirstFrameOpener>()->open = std::move(open);
}

}  // namespace

// The same six names, in the same order, as Register uses; a new screen has to be added in both
// places.
std::vector<std::string> MenuReviewScreens::Names() {
  return {"Profile", "Settings", "Leaderboard", "Contact", "LevelUp", "WeeklyPrize"};
}

void MenuReviewScreens::FillSampleBoard() {
  static const char* names[] = {"Zé Carlos", "Mariana", "Toninho", "Bia Lopes", "Rafa", "Dona Lurdes", "Quinzinho",
                                "Paulinha", "Seu Jorge", "Neide", "Caco", "Juju", "", "Beto", "Lia", "Tião",
                                "Fernandinha", "Duda", "Nando", "Lelê"};
  auto cache = std::make_shared<RankingCache>();
  for (int i = 0; i < 20; ++i) {
    for (int week = 0; week < 2; ++week) {
      auto e = std::make_shared<RankEntry>();
      e->DisplayName = names[(i + week * 7) % 20];
      e->Position = i;
      // The current week runs from 415 down to 130 in steps of 15, last week from 300 down to 15.
      // Last week's names start 7 further on, so the two boards differ.
      e->StatValue = (week ? 300 : 415) - i * 15;
      e->AvatarCachedUrl = e->AvatarCachedCustom = true;
      (week ? cache->lastEntries : cache->currentEntries).push_back(e);
    }
  }
  // The reset is always 53 and a half hours ahead of now, so the board never looks expired when it
  // opens.
  cache->nextReset = WallClock::Now() + std::chrono::hours(2 * 24 + 5) + std::chrono::minutes(30);
  cache->version = 1;
  LeaderboardPanel::rankingCache = cache;
}

void MenuReviewScreens::Register(engine::SceneManager& scenes) {
  // The device's own store is shown as it is, never written.
  scenes.RegisterScene("Profile", [](engine::Scene&) { BuildMenu(2, nullptr); });
  scenes.RegisterScene("Settings", [](engine::Scene&) { BuildMenu(6, nullptr); });
  scenes.RegisterScene("Leaderboard", [](engine::Scene&) {
    FillSampleBoard();
    BuildMenu(0, [] {
      // The rows exist only after Show, so the pictures go in afterwards. Steps of 7 modulo 130
      // spread them: rows 0, 1 and 2 get partners 0, 7 and 14, and row 19 wraps to 3.
      LeaderboardPanel* board = LeaderboardPanel::instance();
      if (!board) return;
      board->Show();
      // Sample players have no accounts: their pictures are partners'.
      for (size_t i = 0; i < board->listPlayers.size(); ++i)
        board->listPlayers[i]->ShowPicture(OfflineGameController::PartnerPortrait(static_cast<int>(i * 7 % 130)));
    });
  });
  scenes.RegisterScene("Contact", [](engine::Scene&) { BuildMenu(6, [] { PanelContato::Open(); }); });
  scenes.RegisterScene("LevelUp", [](engine::Scene&) {
    BuildMenu(2, [] {
      if (StatsController* stats = StatsController::instance()) stats->InstantiateUpLevel(1, 4);
    });
  });
  scenes.RegisterScene("WeeklyPrize", [](engine::Scene&) {
    BuildMenu(0, [] {
      if (LeaderboardWinnersPanel* w = LeaderboardWinnersPanel::instance()) w->ShowWin(0, 2000);
    });
  });
}

}  // namespace truco
