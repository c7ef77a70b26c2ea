/*
 * Follows the application from its start at place 0 through the loading screen to the menu or a
 * match. QMTools::LoadScene names a target, the loading screen shows a percentage that rises to
 * 100, and then the target opens. A bare load of place 0 names no target and counts as a first
 * start, which leads to the menu and checks the quality. Other tests cover the curtain that hides
 * a screen until it is ready, and the question asked at start when the store is damaged. The
 * harness steps the frames, so waits are limits on stepping and not on the wall clock.
 */
#include "game/screens/QMLoadingScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/art/ArtLibrary.h"
#include "game/screens/GameScreens.h"
#include "game/screens/LoadingCurtain.h"
#include "game/screens/QMTools.h"
#include "game/screens/YesNoMenu.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/store/KeyValueStore.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {

// stoi stops at the percent sign, so "45%" gives 45. Empty text gives -1, which differs from a
// real 0%.
int PercentValue(const std::string& text) { return text.empty() ? -1 : std::stoi(text); }

class ScreenFlowTest : public ::testing::Test {
 protected:
  ScreenHarness h;

  // Starts the application at place 0 and waits for the first screen after it.
  void StartApplication() {
    // Loads the place directly rather than through QMTools, so no target is named. The helper has
    // to return void because a failing ASSERT leaves it with a plain return.
    h.engine().scenes().LoadScene(0);
    h.Step();
    ASSERT_TRUE(h.StepUntil([&] { return h.ActiveScreen() == "GameMenu"; }, 5));
  }
};

TEST_F(ScreenFlowTest, FirstStartOpensPlaceTwoAndChecksQuality) {
  StartApplication();
  EXPECT_EQ(h.engine().scenes().GetActiveScene()->buildIndex(), QMLoadingScene::kFirstScreenPlace);
  ASSERT_NE(QMTools::Instance(), nullptr);
  EXPECT_EQ(QMTools::Instance()->quality.checks, 1);
  EXPECT_EQ(QMTools::Instance()->gameObject()->name(), "QMTools");
  EXPECT_EQ(h.log().Count("couldn't be loaded"), 0u);
}

TEST_F(ScreenFlowTest, LoadingShowsRisingPercentagesAndEndsOnHundredBeforeTheMatch) {
  StartApplication();
  // Starting the application has already run one check, so the later comparison is made against
  // this count.
  const int checksBefore = QMTools::Instance()->quality.checks;
  QMTools::LoadScene("GameScene");
  std::vector<int> seen;
  float lastBar = 0;
  while (h.ActiveScreen() != "GameScene") {
    h.Step();
    // Turns a load that never finishes into a failure instead of an endless loop.
    ASSERT_LT(h.engine().time().frameCount, 2000) << "the match screen never came";
    // Before the switch takes effect the menu is still active, and there is no LoadingCanvas to
    // read.
    if (h.ActiveScreen() != "LoadingScene") continue;
    const int percent = PercentValue(h.TextOf("LoadingCanvas/txtPercent"));
    // Keeps changes only: frames reading 0, 0, 40, 40, 100 leave 0, 40, 100. The size check below
    // therefore counts distinct steps and not frames.
    if (seen.empty() || seen.back() != percent) seen.push_back(percent);
    auto* slider = h.Find("LoadingCanvas/sliderLoading")->GetComponent<engine::Slider>();
    EXPECT_GE(slider->value(), lastBar);
    lastBar = slider->value();
  }
  ASSERT_GE(seen.size(), 3u) << "the percentage should rise in steps";
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_FLOAT_EQ(lastBar, 1.f);
  // A named target is not a first start.
  EXPECT_EQ(QMTools::Instance()->quality.checks, checksBefore);
  // The target is cleared once used, so it cannot leak into a later load.
  EXPECT_TRUE(QMTools::Instance()->nextSceneName.empty());
}

TEST_F(ScreenFlowTest, LoadingCurtainGoesOnlyAfterFramesDrawnReady) {
  h.Load("BadConnection");
  bool ready = false;
  // The curtain asks this condition while it is up, so changing the variable later is enough to
  // release it.
  LoadingCurtain::Cover([&] { return ready; });
  h.Step(30);
  EXPECT_TRUE(LoadingCurtain::IsShowing());
  EXPECT_EQ(h.TextOf("LoadingCurtain/txtPercent"), "100%");
  EXPECT_FALSE(h.Press("BackToMenu")) << "a touch went through the cover";
  ready = true;
  // Exactly this many frames after ready the cover is still up, and one more frame removes it
  // together with its object.
  h.Step(LoadingCurtain::kFramesAfterReady);
  EXPECT_TRUE(LoadingCurtain::IsShowing()) << "the ready screen must be drawn under the cover first";
  h.Step();
  EXPECT_FALSE(LoadingCurtain::IsShowing());
  EXPECT_EQ(h.Find("LoadingCurtain"), nullptr);
  EXPECT_TRUE(h.Press("BackToMenu"));
}

TEST_F(ScreenFlowTest, LoadingCurtainDoesNotHideAScreenThatNeverGetsReady) {
  h.Load("BadConnection");
  LoadingCurtain::Cover([] { return false; });
  // Looks 0.1 s before the limit and, after the 0.2 s below, 0.1 s past it. The condition never
  // turns true, so only the time limit can lift the cover.
  h.StepSeconds(LoadingCurtain::kMaxSeconds - 0.1);
  EXPECT_TRUE(LoadingCurtain::IsShowing());
  h.StepSeconds(0.2);
  EXPECT_FALSE(LoadingCurtain::IsShowing());
}

TEST_F(ScreenFlowTest, TheMenuShowsTheCoinsAsAnAmount) {
  // Both values are set before the menu opens and fills its texts. Coins get a dot between
  // thousands, while the experience stays plain: 1500, not 1.500.
  Prefs::SetCreditos(1234567);
  Prefs::SetExperience(1500);
  StartApplication();
  EXPECT_EQ(h.TextOf("MenuCanvas/Coins/Value"), "1.234.567");
  EXPECT_EQ(h.TextOf("MenuCanvas/Experience/Value"), "1500");
}

TEST(StoreRecoveryFlow, ADamagedStoreIsSaidAtStartAndItsLastGoodCopyComesBack) {
  // Two harnesses use this directory one after the other, as two runs of the application would,
  // which is why the test does not use the fixture.
  const std::string dir = ScreenHarness::NewStoreDirectory();
  {
    // The inner block ends this first run before the file is overwritten. The text written next
    // breaks off inside a value, and its temporary stream closes at the end of the statement, so
    // the second run reads the whole damaged file.
    ScreenHarness first({.storeDirectory = dir});
    Prefs::SetCreditos(4321);
    ASSERT_TRUE(engine::KeyValueStore::Default().Save());
  }
  { std::ofstream(dir + "/store.json") << "{\"format\":1,\"values\":{\"cr"; }
  {
    ScreenHarness h({.storeDirectory = dir});
    EXPECT_EQ(Prefs::GetCreditos(), 0) << "the damaged store starts empty";
    h.engine().scenes().LoadScene(0);
    // The start waits at the question. The menu follows only after the answer, so it already shows
    // the restored 4321 coins.
    ASSERT_TRUE(h.StepUntil([] { return YesNoMenu::IsShowing(); }, 5));
    h.StepSeconds(1);
    EXPECT_EQ(h.TextOf("YesNoMenu/background/Panel/Title"), "Dados danificados");
    ASSERT_TRUE(h.Press("YesNoMenu/background/Panel/Yes"));
    h.StepSeconds(0.5);
    ASSERT_TRUE(h.StepUntil([&] { return h.ActiveScreen() == "GameMenu"; }, 10));
    EXPECT_EQ(Prefs::GetCreditos(), 4321);
    EXPECT_EQ(h.TextOf("MenuCanvas/Coins/Value"), "4.321");
  }
  EXPECT_TRUE(std::filesystem::exists(dir + "/store.json.damaged-1")) << "the damaged file is kept for a person";
  std::filesystem::remove_all(dir);
}

TEST_F(ScreenFlowTest, UnknownTargetLeadsToTheMenu) {
  h.Load("OnlineLobby");
  QMTools::LoadScene("NoSuchScreen");
  // A name that matches no screen does not leave the player on the loading screen: the menu opens
  // instead and the log says why.
  EXPECT_TRUE(h.StepUntil([&] { return h.ActiveScreen() == "GameMenu"; }, 5));
  EXPECT_TRUE(h.log().Contains("couldn't be loaded"));
}

TEST_F(ScreenFlowTest, InAWindowTheLoadingFramesGoOnWhileTheArtIsDrawn) {
  // A window's clock is real: its preparation steps hand the drawing to
  // helper threads and the loading screen keeps its frames.
  ArtLibrary::Shared().Clear();
  // Preparation is no longer waited for within a frame. The art library was emptied just before,
  // so there is real drawing to do while the frames run on.
  h.engine().scenes().waitForPreparation = false;
  h.engine().scenes().LoadScene(0);
  // Many frames can pass while the helpers draw, so the limit is far wider than in the other
  // tests.
  ASSERT_TRUE(h.StepUntil([&] { return h.ActiveScreen() == "GameMenu"; }, 1e6));
  QMTools::LoadScene("GameScene");
  long loadingFrames = 0;
  int lastPercent = 0;
  ASSERT_TRUE(h.StepUntil(
      [&] {
        if (h.ActiveScreen() == "LoadingScene") {
          ++loadingFrames;
          const int percent = PercentValue(h.TextOf("LoadingCanvas/txtPercent"));
          EXPECT_GE(percent, lastPercent);
          lastPercent = std::max(lastPercent, percent);
        }
        return h.ActiveScreen() == "GameScene";
      },
      1e6));
  EXPECT_EQ(lastPercent, 100);
  // The number of steps is read from the screen's own definition, so the bound below moves along
  // when preparation steps are added or removed.
  const size_t steps = h.engine().scenes().Definition(h.engine().scenes().BuildIndexOf("GameScene"))->preparation.size();
  // Waited for within the frames, the load takes a frame a step and the
  // screen's own short wait (about 30); here the frames ran on meanwhile.
  EXPECT_GT(loadingFrames, long(steps) + 1000) << "frames went on while the cards and tables were drawn";
  EXPECT_NE(ArtLibrary::Shared().Table(0), nullptr);
  EXPECT_EQ(h.log().Count("error"), 0u);
}

TEST_F(ScreenFlowTest, ProgressNeverGoesDown) {
  h.Load("LoadingScene");
  auto* loading = h.FindComponent<QMLoadingScene>();
  ASSERT_NE(loading, nullptr);
  struct Case {
    float reported;
    const char* shown;
  };
  // The order matters, since each case builds on the highest value so far. After 0.9 the reports
  // 0.85 and 0.0 still show 90%, and 0.934 moves on to 93%.
  const Case cases[] = {{0.2f, "20%"}, {0.9f, "90%"}, {0.85f, "90%"}, {0.0f, "90%"}, {0.934f, "93%"}, {1.f, "100%"}};
  for (const Case& c : cases) {
    loading->ShowProgress(c.reported);
    EXPECT_EQ(loading->txtPercent->text, c.shown) << "reported " << c.reported;
  }
}

TEST_F(ScreenFlowTest, ASecondApplicationObjectDestroysItself) {
  StartApplication();
  QMTools* first = QMTools::Instance();
  // The loading screen brings another QMTools each time it is shown.
  QMTools::LoadScene("GameMenu");
  ASSERT_TRUE(h.StepUntil([&] { return h.ActiveScreen() == "LoadingScene"; }, 1));
  h.Step();
  ASSERT_TRUE(h.StepUntil([&] { return h.ActiveScreen() == "GameMenu"; }, 5));
  // Comparing with the first pointer shows which one survived: the newcomer is gone and the
  // original is still the instance.
  auto all = engine::FindObjectsOfType<QMTools>(true);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all.front(), first);
  EXPECT_EQ(QMTools::Instance(), first);
}

TEST_F(ScreenFlowTest, EveryNamedScreenLoadsWithoutError) {
  // The error count is shared by the whole process, so errors logged by earlier tests must be
  // cleared first.
  engine::Debug::ResetErrorCount();
  for (const char* name : {"GameLogin", "GameMenu", "OnlineLobby", "BadConnection", "LoadingScene"}) {
    h.Load(name);
    h.Step(3);
    EXPECT_EQ(h.ActiveScreen(), name);
  }
  EXPECT_EQ(engine::Debug::ErrorCount(), 0u) << "an error line was logged";
}

TEST_F(ScreenFlowTest, PlaceholderLeadsBackToTheMenu) {
  h.Load("BadConnection");
  ASSERT_TRUE(h.Press("BackToMenu"));
  EXPECT_TRUE(h.StepUntil([&] { return h.ActiveScreen() == "GameMenu"; }, 5));
}

}  // namespace
}  // namespace truco
