#include "game/screens/login/LoginManager.h"

#include <gtest/gtest.h>

#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {

TEST(LoginOffline, NoServiceNamedLetsThePlayerIntoTheMenuAtOnce) {
  ScreenHarness h;
  h.Load("GameMenu");
  EXPECT_FALSE(LoginManager::IsShowing());
  EXPECT_TRUE(h.Press("MenuCanvas/PanelOffline/Players/Option2"));
}

}  // namespace
}  // namespace truco
