#pragma once
// The game's screens, registered by name in build-list order:
//
//   0 "LoadingScene"   the start of the application: it makes QMTools and,
//                      with no target named, loads place 2
//   1 "GameLogin"      sign-in (a placeholder until sign-in exists)
//   2 "GameMenu"       the menu with the offline setup panel: the first
//                      screen after the first load
//   3 "OnlineLobby"    (placeholder)
//   4 "GameScene"      the match screen
//   5 "BadConnection"  (placeholder)
//
// Restarting loads place 0 again, which passes through the loading screen
// back to the menu. The match screen is built by MatchScene; views that draw
// it add themselves as match-screen hooks, run after the elements exist.

#include <functional>
#include <vector>

#include "game/match/MatchScene.h"
#include "platform/engine/core/SceneManager.h"

namespace truco {

class GameScreens {
 public:
  static constexpr int kLoadingScene = 0;
  static constexpr int kGameLogin = 1;
  static constexpr int kGameMenu = 2;
  static constexpr int kOnlineLobby = 3;
  static constexpr int kGameScene = 4;
  static constexpr int kBadConnection = 5;

  using MatchScreenHook = std::function<void(MatchScene&)>;

  // Registers the six screens (and the templates they use) with `scenes`.
  static void Register(engine::SceneManager& scenes);

  // Options of the next match screens (the automatic player, fast mode).
  inline static MatchSceneOptions matchOptions;
  // Called on every match screen once its elements are built, in order.
  static void AddMatchScreenHook(MatchScreenHook hook);
  static void ClearMatchScreenHooks();
  // Steps run one per frame while the loading screen shows the match
  // screen coming (generating its pictures, say).
  static void AddMatchPreparation(engine::PreparationStep step);
  // The match screen made last (null fields when none).
  static const MatchScene& lastMatch() { return lastMatch_; }

 private:
  inline static std::vector<MatchScreenHook> hooks_;
  inline static std::vector<engine::PreparationStep> preparation_;
  inline static MatchScene lastMatch_;
};

}  // namespace truco
