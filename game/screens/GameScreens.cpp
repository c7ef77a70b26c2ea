#include "game/screens/GameScreens.h"

#include <algorithm>

#include "game/art/ArtLibrary.h"
#include "game/economy/ImagesParceiros.h"
#include "game/economy/MatchRewards.h"
#include "game/economy/PurchaseManager.h"
#include "game/i18n/LocalizationManager.h"
#include "game/match/MatchContext.h"
#include "game/match/TrucoController.h"
#include "game/screens/LoadingCurtain.h"
#include "game/screens/QMLoadingScene.h"
#include "game/screens/QMTools.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/UiSprites.h"
#include "game/screens/economy/AdsManager.h"
#include "game/screens/economy/MenuEconomy.h"
#include "game/screens/login/LoginScreen.h"
#include "game/screens/login/SignInSteps.h"
#include "game/screens/match/MatchView.h"
#include "game/screens/match/online/OnlineMatchScreen.h"
#include "game/screens/menu/GameMenuScreen.h"
#include "game/screens/menu/MatchMenuPanels.h"
#include "game/screens/menu/MenuMainScreen.h"
#include "game/screens/menu/OfflineGameController.h"
#include "game/screens/online/BadConnectionScreen.h"
#include "game/screens/online/ContinueOnlineButton.h"
#include "game/screens/online/OnlineLobbyScreen.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;
using engine::Scene;

namespace {

// The partner portraits the screens read, made once for the application.
void EnsureApplicationImages() {
  if (ImagesParceiros::instance()) return;
  Object* o = Object::Create("ImagesParceiros");
  o->SetActive(false);
  auto* images = o->AddComponent<ImagesParceiros>();
  ArtLibrary::Shared().FillImagesParceiros(*images);
  o->SetActive(true);
}

void BuildLoadingScene(Scene&) {
  // Every pass through the loading screen brings a QMTools; after the first
  // start it finds the application's and goes away.
  QMTools::Make();

  LoadingPicture picture = UiBuilder::Loading("LoadingCanvas", 0);
  Object* canvas = picture.canvas;
  canvas->SetActive(false);
  auto* loading = canvas->AddComponent<QMLoadingScene>();
  loading->sliderLoading = picture.bar;
  loading->txtPercent = picture.percent;
  canvas->SetActive(true);
}

// A match screen's results go to the local store and the seams the screens
// were composed with.
MatchRewardSink Rewards(const MatchRewards& rewards) {
  MatchRewardSink sink;
  sink.pay = [rewards](int gold, int desc) {
    MatchRewards::Balances before = rewards.Pay(gold, desc);
    MatchMenuPanels::ShowGainCoins(gold);
    return MatchRewardSink::Balances{before.coinsBefore, before.experienceBefore};
  };
  sink.matchFinished = [] { MatchRewards::CountFinishedMatch(); };
  // Read by the cup's bracket when the player comes back from the match.
  sink.cupMatchWon = [] { Prefs::SetVenceuCopa(true); };
  return sink;
}

}  // namespace

void GameScreens::BuildMatchScreen() {
  QMTools::Instance();
  EnsureApplicationImages();
  OfflineGameController::LoadLocalTeamProfile();
  // An online table (OnlineMatchScreen::Open) plays on the same screen.
  const bool online = OnlineMatchScreen::Pending() != nullptr;
  MatchScene scene = MatchScene::Build(online ? OnlineMatchScreen::Options(matchOptions) : matchOptions);
  if (scene.context && !online) scene.context->rewards = Rewards(rewards_);
  if (looks_.dress) looks_.dress(scene);
  if (online) OnlineMatchScreen::Attach(scene);
  MatchMenuPanels::Attach(scene);
  // Seen only once the table is dressed and drawn.
  engine::Ref<MatchView> table(scene.view);
  LoadingCurtain::Cover([table] { return !table || table->tableReady; });
  lastMatch_ = scene;
}

std::shared_ptr<GameScreens> GameScreens::Register(engine::SceneManager& scenes, MatchScreenLooks looks,
                                                   MatchRewards rewards) {
  auto screens = std::make_shared<GameScreens>(std::move(looks), std::move(rewards));
  // Every text of every screen is drawn in the player's language.
  LocalizationManager::Install();
  // The shop's catalog comes with every sign-in: the menu's panels are built
  // before it, and a price nobody fetched sells nothing.
  screens->login.steps.AddFetch("catalog", [] { PurchaseManager::RefreshIAPItems(); });
  // So does the advert: it is served to the signed-in account, else the video button stays off.
  screens->login.steps.AddFetch("advert", [] { AdsManager::LoadRewardedAd(); });
  scenes.RegisterScene("LoadingScene", BuildLoadingScene);
  // The menu opens under the login layer; "GameLogin" is the same screen,
  // for whoever restarts at the sign-in.
  engine::SceneDefinition menu;
  menu.name = "GameMenu";
  GameScreens* self = screens.get();  // the scenes keep the screens alive
  menu.build = [self](Scene&) {
    QMTools::Instance();
    EnsureApplicationImages();
    GameMenuScreen::Build();
    ContinueOnlineButton::Attach();
    LoginScreen::Build(self->login);
    MenuMainScreen::Build();
    MenuEconomy::Attach();
  };
  // The portraits (130, a fraction of a second) are drawn on helper threads
  // while the loading bar keeps moving.
  menu.preparation = {[] { UiSprites::MenuBackground(); },
                      [] { return ArtLibrary::Shared().MakeAhead(ArtLibrary::Set::Portraits); }};
  engine::SceneDefinition login = menu;
  login.name = "GameLogin";
  scenes.RegisterScene(std::move(login));
  scenes.RegisterScene(std::move(menu));
  OnlineLobbyScreen::Register(scenes);

  engine::SceneDefinition match;
  match.name = "GameScene";
  match.build = [screens](Scene&) { screens->BuildMatchScreen(); };
  // Pictures the table needs are made while the loading bar rises, one
  // step a frame.
  match.preparation = {[] { UiSprites::Panel(); }, [] { UiSprites::Button(); }, [] { UiSprites::Chip(); },
                       // The seats' portraits, when the menu has not drawn them.
                       [] { return ArtLibrary::Shared().MakeAhead(ArtLibrary::Set::Portraits); }};
  for (auto& step : screens->looks_.preparation) match.preparation.push_back(step);
  scenes.RegisterScene(std::move(match));

  BadConnectionScreen::Register(scenes);
  return screens;
}

}  // namespace truco
