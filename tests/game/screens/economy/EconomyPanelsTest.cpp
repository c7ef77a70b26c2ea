// The economy's panels on the menu, pressed as a person presses them, against
// the real backend on a loopback port: the pack's reveal shows the partners
// the server drew, the video's question comes before any advert, and the
// free coins have their own button.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "game/backend/BackendManager.h"
#include "game/economy/Itens.h"
#include "game/screens/economy/ConfirmVideoAd.h"
#include "game/screens/economy/Diaria.h"
#include "game/screens/economy/PrizePopup.h"
#include "game/screens/economy/InappController.h"
#include "game/screens/economy/MenuEconomy.h"
#include "game/screens/economy/PacksController.h"
#include "game/screens/economy/RechargeFreeCoin.h"
#include "game/screens/login/LoginRun.h"
#include "game/state/Prefs.h"
#include "game/state/ServiceAddress.h"
#include "game/art/ArtLibrary.h"
#include "game/screens/economy/AdsManager.h"
#include "platform/ads/client/AdClipOverlay.h"
#include "platform/ads/server/RewardedAdServer.h"
#include "platform/cloud/client/BackendClient.h"
#include "platform/cloud/server/BackendService.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/net/HttpServer.h"
#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {

class EconomyPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TRUCO_TEST_TMP");
    dir_ = (std::filesystem::path(tmp ? tmp : "/tmp") / ("economy-panels-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dir_);
    cloud::BackendOptions options;
    options.dataDir = dir_ + "/server";
    const char* source = std::getenv("TRUCO_SOURCE_DIR");
    options.seedFile = std::string(source ? source : ".") + "/assets/backend/seed.json";
    options.identitySecret = "economy-panels-secret";
    options.rewards.rewardTokenSecret = "economy-panels-reward-secret";
    ads::RewardedAdServerOptions adOptions;
    adOptions.rewardSecret = options.rewards.rewardTokenSecret;
    ads_ = std::make_unique<ads::RewardedAdServer>(adOptions);
    backend_ = std::make_unique<cloud::BackendService>(options);
    std::string error;
    ASSERT_TRUE(backend_->Start(&error)) << error;
    server_.SetRequestHandler([this](const net::HttpRequest& r) {
      if (r.target.rfind(ads::RewardedAdServer::kPathPrefix, 0) == 0) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return ads_->Handle(r, std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
      }
      return backend_->Handle(r);
    });
    ASSERT_TRUE(server_.Start(&error)) << error;
    const std::string url = "http://127.0.0.1:" + std::to_string(server_.Port());
    ASSERT_TRUE(ServiceAddress::Set(url));
    h_ = std::make_unique<ScreenHarness>();
    BackendManager::Connect(url, h_->engine().dispatcher());
    AdsManager::Connect(url, h_->engine().dispatcher());
    LoginRunOptions o;
    o.mode = LoginMode::Guest;
    ASSERT_TRUE(LoginRun::SignIn(h_->engine(), o).signedIn);
    ASSERT_TRUE(StepUntil([] { return PacksController::instance && InappController::instance; }));
    // A new guest's welcome is read and closed.
    if (engine::Object* cont = h_->Find("GuestPanel/Welcome/Panel/Continue"); cont && cont->activeInHierarchy()) {
      h_->Press(cont);
      h_->StepSeconds(1);
    }
    // So is the first day's reward, which stands over the menu until collected.
    ASSERT_TRUE(StepUntil([] { return Diaria::instance && Diaria::instance->ready; }));
    ASSERT_TRUE(h_->Press("MenuCanvas/Daily/Panel/Collect"));
    ASSERT_TRUE(Idle());
    h_->Step();
    ASSERT_FALSE(Shown("Daily/Panel"));
    ClosePopup();
  }
  // The continue button of the popup that tells a gain.
  void ClosePopup() {
    h_->StepSeconds(1);
    if (PrizePopup::instance->Showing()) {
      PrizePopup::instance->Hide();
      h_->StepSeconds(1);
    }
  }
  void TearDown() override {
    AdsManager::Disconnect();
    BackendManager::Disconnect();
    h_.reset();
    ServiceAddress::Clear();
    server_.Stop();
    backend_->Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool StepUntil(const std::function<bool()>& done, double seconds = 30) {
    return LoginRun::StepUntil(h_->engine(), done, seconds, 1.0 / 60);
  }
  bool Idle() { return StepUntil([] { return BackendManager::Client()->CallsInFlight() == 0; }); }
  bool Shown(const std::string& path) { return h_->IsShown("MenuCanvas/" + path); }

  std::string dir_;
  std::unique_ptr<cloud::BackendService> backend_;
  std::unique_ptr<ads::RewardedAdServer> ads_;
  net::HttpServer server_;
  std::unique_ptr<ScreenHarness> h_;
};

TEST_F(EconomyPanels, AnOpenedPackRevealsThePartnersTheServerDrewCardByCard) {
  // One traditional pack bought from the shop with the new account's coins.
  InappController::instance->Show();
  h_->Step();
  ASSERT_TRUE(h_->Press("MenuCanvas/Shop/Panel/Buy_tradiciona01"));
  ASSERT_TRUE(h_->Press("MenuCanvas/Shop/BuyItem/Panel/Buy"));
  ASSERT_TRUE(Idle());
  ASSERT_EQ(InappController::instance->lastResult, "ok");
  ClosePopup();
  InappController::instance->gameObject()->SetActive(false);

  PacksController* packs = PacksController::instance;
  packs->OnOpenPanel(true);
  h_->Step();
  ASSERT_EQ(packs->shownKind, 1);
  ASSERT_TRUE(h_->Press("MenuCanvas/Packs/Panel/Pack/Open"));
  ASSERT_TRUE(StepUntil([&] { return !packs->opening; }));
  ASSERT_TRUE(packs->opened) << packs->lastError;
  ASSERT_EQ(packs->drawn.size(), 2u);
  // The server's record: both partners are the account's now, the pack is used.
  for (int id : packs->drawn) {
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 51);
    EXPECT_TRUE(Prefs::HasUnlockedAvatar(id)) << id;
  }
  EXPECT_EQ(packs->packsCount[0], 0);

  // The cards come out face down and take no touch for their first second.
  engine::Object* card1 = h_->Find("MenuCanvas/Packs/Panel/Pack/Card1");
  h_->StepSeconds(0.5);
  ASSERT_TRUE(card1->activeInHierarchy());
  h_->Press(card1);
  h_->StepSeconds(1.2);
  EXPECT_FALSE(packs->cardOpened[0]) << "a touch before the cards were ready";
  h_->Screenshot("pack-reveal-face-down.png");

  for (int c = 0; c < 2; ++c) {
    engine::Object* card = h_->Find("MenuCanvas/Packs/Panel/Pack/Card" + std::to_string(c + 1));
    ASSERT_TRUE(h_->Press(card));
    h_->StepSeconds(0.5);  // edge-on: still the back
    EXPECT_FALSE(card->Find("Face")->activeSelf());
    EXPECT_LT(card->rectTransform().localScale.x, 0.5f);
    h_->StepSeconds(0.8);
    ASSERT_TRUE(card->Find("Face")->activeSelf());
    EXPECT_NEAR(card->rectTransform().localScale.x, 1.f, 0.01f);
    const ItemDef def = Itens::GetPcoDefinition(packs->drawn[static_cast<size_t>(c)]);
    EXPECT_EQ(packs->cardNames[static_cast<size_t>(c)]->text, def.name);
    EXPECT_EQ(packs->cardPortraits[static_cast<size_t>(c)]->sprite,
              ArtLibrary::Shared().Portrait(packs->drawn[static_cast<size_t>(c)]));
    int marks = 0;
    for (engine::Object* m : packs->cardMarks[static_cast<size_t>(c)]) marks += m->activeSelf() ? 1 : 0;
    EXPECT_EQ(marks, def.rarity + 1);
    EXPECT_EQ(Shown("Packs/Panel/ClosePack"), c == 1);
  }
  h_->Screenshot("pack-reveal-turned.png");

  // Closing the pack with none left: the message, every tab off.
  ASSERT_TRUE(h_->Press("MenuCanvas/Packs/Panel/ClosePack"));
  EXPECT_EQ(packs->txtPacksText(), "Sem pacotes para abrir.");
  EXPECT_FALSE(Shown("Packs/Panel/Pack"));
}

TEST_F(EconomyPanels, EveryVideoButtonAsksFirstAndNotNowShowsNoAdvert) {
  InappController* shop = InappController::instance;
  ASSERT_TRUE(StepUntil([] { return !AdsManager::busy && AdsManager::IsLoaded(); }));
  shop->Show();
  h_->Step();
  ASSERT_TRUE(h_->Press("MenuCanvas/Shop/Panel/Video"));
  EXPECT_TRUE(Shown("ConfirmVideo/Panel"));
  EXPECT_EQ(ads::AdClipOverlay::Current(), nullptr);
  ASSERT_TRUE(h_->Press("MenuCanvas/ConfirmVideo/Panel/Close"));
  EXPECT_FALSE(Shown("ConfirmVideo"));
  h_->StepSeconds(1);
  EXPECT_EQ(ads::AdClipOverlay::Current(), nullptr);

  // The no-funds panel's button asks the same question, over the shop.
  shop->ShowNoFunds(5000);
  h_->Step();
  ASSERT_TRUE(h_->Press("MenuCanvas/Shop/NoFunds/Panel/Video"));
  EXPECT_FALSE(Shown("Shop/NoFunds"));
  EXPECT_TRUE(Shown("ConfirmVideo/Panel/Confirm"));
  EXPECT_EQ(ads::AdClipOverlay::Current(), nullptr);
  // Yes: the advert plays.
  ASSERT_TRUE(h_->Press("MenuCanvas/ConfirmVideo/Panel/Confirm"));
  EXPECT_FALSE(Shown("ConfirmVideo"));
  EXPECT_NE(ads::AdClipOverlay::Current(), nullptr);
}

TEST_F(EconomyPanels, TheMenuHasAButtonForTheFreeCoins) {
  ASSERT_TRUE(h_->Press(std::string("MenuCanvas/") + MenuEconomy::kFreeCoinsButton));
  EXPECT_TRUE(Shown("FreeCoins/Panel"));
  // A new player's first refill is four hours away, as the server counts it.
  ASSERT_TRUE(StepUntil([] { return RechargeFreeCoin::instance->remainTime >= 0; }));
  EXPECT_GT(RechargeFreeCoin::instance->remainTime, 4 * 3600 - 60);
  EXPECT_FALSE(Shown("FreeCoins/Panel/Collect"));
  ASSERT_TRUE(h_->Press("MenuCanvas/FreeCoins/Panel/Close"));
  EXPECT_FALSE(Shown("FreeCoins"));
}

}  // namespace
}  // namespace truco
