#pragma once
// The game's screens, registered by name in build-list order:
//
//   0 "LoadingScene"   the start of the application: it makes QMTools and,
//                      with no target named, loads place 2
//   1 "GameLogin"      the menu under its login layer, for a restart at the sign-in
//   2 "GameMenu"       the menu with the offline setup panel: the first
//                      screen after the first load
//   3 "OnlineLobby"    the lobby of online tables and the road to a match
//   4 "GameScene"      the match screen
//   5 "BadConnection"  an online match that broke off, back to the menu
//
// Restarting loads place 0 again, which passes through the loading screen
// back to the menu. The match screen is built by MatchScene and dressed by
// the looks the screens are registered with.

#include <memory>

#include "game/economy/MatchRewards.h"
#include "game/screens/login/LoginScreen.h"
#include "game/screens/match/MatchScene.h"
#include "game/screens/MatchScreenLooks.h"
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

  // Registers the six screens (and the templates they use) with `scenes`,
  // which keeps what is returned alive as long as the screens. Matches are
  // drawn by `looks` and pay through `rewards`.
  static std::shared_ptr<GameScreens> Register(engine::SceneManager& scenes, MatchScreenLooks looks = {},
                                               MatchRewards rewards = MatchRewards());

  GameScreens(MatchScreenLooks looks, MatchRewards rewards)
      : looks_(std::move(looks)), rewards_(std::move(rewards)) {}

  // Options of the next match screens (the automatic player, fast mode).
  MatchSceneOptions matchOptions;
  // Options of the login layers the menu screens build: the steps after a
  // sign-in (the shop's catalog and the advert from the start) and whether
  // a window may ask the person.
  LoginScreenOptions login;
  // The match screen made last (null fields when none).
  const MatchScene& lastMatch() const { return lastMatch_; }

 private:
  void BuildMatchScreen();

  MatchScreenLooks looks_;
  MatchRewards rewards_;
  MatchScene lastMatch_;
};

}  // namespace truco
