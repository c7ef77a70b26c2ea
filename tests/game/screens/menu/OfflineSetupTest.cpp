/*
 * Drives the offline setup panel of the GameMenu screen through ScreenHarness, pressing options by
 * object path and checking three places that must agree: the colours shown, the DesafiosController
 * statics and the values in Prefs. The statics belong to the process, so the fixture resets them
 * around each test, while lasting choices travel through the harness's store. The tests follow a
 * choice from press to restart, from damaged storage back to defaults, and from the Start button
 * into the match. The partner chooser, opened from the team slots, is checked for refusals and
 * swaps.
 */
#include "game/screens/menu/OfflineGameController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/economy/Itens.h"
#include "game/match/DesafiosController.h"
#include "game/screens/menu/PlayerPerfil.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/store/KeyValueStore.h"
#include "platform/engine/ui/Image.h"
#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {

const std::string kPanel = "MenuCanvas/PanelOffline/";

class OfflineSetupTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Statics outlive a test, hence the reset on both sides. Players and best-of are 3 here but 1 on
  // a fresh device, so a menu that showed the leftover statics instead of the stored choices would
  // fail the tests.
  static void Reset() {
    DesafiosController::qntPlayers = 3;
    DesafiosController::melhorDe = 3;
    DesafiosController::modalidade = 1;
    DesafiosController::campanha = 0;
    DesafiosController::dificuldade = 2;
  }

  // The path is relative to the offline panel and must name an existing object with an Image,
  // since both lookups are dereferenced at once.
  static engine::Color ColorOf(ScreenHarness& h, const std::string& path) {
    return h.Find(kPanel + path)->GetComponent<engine::Image>()->color;
  }
  // Which of a row's three options shows the chosen colour (0 when none or several).
  static int Chosen(ScreenHarness& h, const std::string& row) {
    auto* c = h.FindComponent<OfflineGameController>();
    int chosen = 0;
    for (int i = 1; i <= 3; ++i) {
      engine::Color color = ColorOf(h, row + "/Option" + std::to_string(i));
      // A second lit option turns the result into -1 and a third keeps it there, so a row with
      // several lit never matches an expected 1, 2 or 3. An unlit option must have exactly the
      // `apagado` colour.
      if (color == c->clrOn) chosen = chosen ? -1 : i;
      else EXPECT_EQ(color, c->apagado) << row << " option " << i;
    }
    return chosen;
  }
};

TEST_F(OfflineSetupTest, ChoicesSurviveARestart) {
  const std::string store = ScreenHarness::NewStoreDirectory();
  {
    // The inner block destroys the first harness before the second opens the same directory, as a
    // restart would.
    ScreenHarnessOptions first;
    first.storeDirectory = store;
    ScreenHarness h(first);
    h.Load("GameMenu");
    // A fresh device: 1x1, best of 1, Paulista.
    EXPECT_EQ(Chosen(h, "Players"), 1);
    EXPECT_EQ(Chosen(h, "Rounds"), 1);
    EXPECT_EQ(Chosen(h, "Modalidade"), 1);
    EXPECT_EQ(Chosen(h, "Dificuldade"), 2);
    ASSERT_TRUE(h.Press(kPanel + "Players/Option2"));
    ASSERT_TRUE(h.Press(kPanel + "Rounds/Option3"));
    ASSERT_TRUE(h.Press(kPanel + "Modalidade/Option3"));
    ASSERT_TRUE(h.Press(kPanel + "Dificuldade/Option3"));
    EXPECT_EQ(Chosen(h, "Players"), 2);
    EXPECT_EQ(Chosen(h, "Dificuldade"), 3);
    EXPECT_EQ(Chosen(h, "Rounds"), 3);
    EXPECT_EQ(Chosen(h, "Modalidade"), 3);
    // The team's slots light up to the number of players.
    auto* c = h.FindComponent<OfflineGameController>();
    // With two players chosen, slot 2 is lit and slot 3 stays dark.
    EXPECT_EQ(ColorOf(h, "Team/Slot2"), c->clrOn);
    EXPECT_EQ(ColorOf(h, "Team/Slot3"), c->apagado);
  }
  // Puts the statics back to 3, 3, 1 and 2, so the 2, 5, 3 and 3 expected below can come only from
  // the store.
  Reset();
  ScreenHarnessOptions again;
  again.storeDirectory = store;
  ScreenHarness h(again);
  h.Load("GameMenu");
  EXPECT_EQ(Chosen(h, "Players"), 2);
  EXPECT_EQ(Chosen(h, "Rounds"), 3);
  EXPECT_EQ(Chosen(h, "Modalidade"), 3);
  EXPECT_EQ(DesafiosController::qntPlayers, 2);
  // An option's position is not its value: Rounds options 1, 2 and 3 stand for best of 1, 3 and 5.
  EXPECT_EQ(DesafiosController::melhorDe, 5);
  EXPECT_EQ(DesafiosController::modalidade, 3);
  EXPECT_EQ(Chosen(h, "Dificuldade"), 3);
  EXPECT_EQ(DesafiosController::dificuldade, 3);
  std::filesystem::remove_all(store);
}

TEST_F(OfflineSetupTest, ClosingTheApplicationSavesTheChoices) {
  ScreenHarness h;
  h.Load("GameMenu");
  ASSERT_TRUE(h.Press(kPanel + "Players/Option3"));
  h.CloseApplication();
  // A separate store opened on the same path reads what reached the disk, not the harness's
  // memory. The fallback 0 differs from the expected 3, so a missing key fails.
  engine::KeyValueStore onDisk(engine::KeyValueStore::Options{h.storePath(), {}});
  EXPECT_EQ(onDisk.GetInt("qntplayers", 0), 3);
}

TEST_F(OfflineSetupTest, DamagedStoredChoicesReadAsDefaults) {
  ScreenHarness h;
  // Written before the load, because the menu takes its choices from Prefs then. Each value is
  // outside its row: 7 players, best of 2, modalidade 0 and dificuldade 9. Each falls back by
  // itself, dificuldade to 2 and the others to option 1.
  Prefs::SetQtnPlayers(7);
  Prefs::SetMelhorDe(2);
  Prefs::SetModalidade(0);
  Prefs::SetDificuldade(9);
  h.Load("GameMenu");
  EXPECT_EQ(Chosen(h, "Dificuldade"), 2);
  EXPECT_EQ(Chosen(h, "Players"), 1);
  EXPECT_EQ(Chosen(h, "Rounds"), 1);
  EXPECT_EQ(Chosen(h, "Modalidade"), 1);
  EXPECT_EQ(DesafiosController::ValidateSettings(), "");
}

TEST_F(OfflineSetupTest, PartnerSlotBeyondTheTeamIsDenied) {
  ScreenHarness h;
  h.Load("GameMenu");
  // Drops the sounds of loading, since the check below compares the whole list.
  h.ClearSounds();
  // One player is the default, so slot 2 lies beyond the team. The press still lands and returns
  // true; the refusal shows as a sound and a chooser that stays closed.
  ASSERT_TRUE(h.Press(kPanel + "Team/Slot2"));
  h.Step();
  EXPECT_FALSE(h.IsShown("MenuCanvas/PanelPerfil"));
  ASSERT_EQ(h.Sounds(), std::vector<std::string>{"pointLose"});

  ASSERT_TRUE(h.Press(kPanel + "Players/Option2"));
  ASSERT_TRUE(h.Press(kPanel + "Team/Slot2"));
  EXPECT_TRUE(h.IsShown("MenuCanvas/PanelPerfil"));
  // The photo card is only for the player's own slot.
  EXPECT_EQ(h.Find("MenuCanvas/PanelPerfil/Panel/Scroll/Viewport/Content/perfil_photo"), nullptr);
  h.PressKey(engine::Key::Escape);
  EXPECT_FALSE(h.IsShown("MenuCanvas/PanelPerfil"));
}

TEST_F(OfflineSetupTest, ChooserOffersOwnedPartnersAndSwapsSlots) {
  ScreenHarness h;
  h.Load("GameMenu");
  // Partner 40 is unlocked before the chooser opens, giving an owned card far down the list beside
  // 1, 2 and 3.
  Prefs::SetUnlockAvatar(40, true);
  ASSERT_TRUE(h.Press(kPanel + "Players/Option3"));
  ASSERT_TRUE(h.Press(kPanel + "Team/Slot1"));
  h.Step(2);
  const std::string content = "MenuCanvas/PanelPerfil/Panel/Scroll/Viewport/Content/";
  EXPECT_EQ(h.Find(content + "perfil_photo"), nullptr) << "no photo has come";
  // Every partner is shown: owned ones with their rarity plus one in stars,
  // the others dimmed, starless and refused.
  auto card = [&](int id) { return h.Find(content + "perfil_" + std::to_string(id))->GetComponent<PlayerPerfil>(); };
  for (int id : {1, 2, 3, 40}) {
    ASSERT_TRUE(h.IsShown(content + "perfil_" + std::to_string(id))) << id;
    EXPECT_TRUE(card(id)->havePco) << id;
    // Rarity counts from 0, so the lowest owned partner still shows one star and zero stars marks
    // one not owned.
    EXPECT_EQ(card(id)->StarsShown(), Itens::GetPcoDefinition(id).rarity + 1) << id;
  }
  ASSERT_TRUE(h.IsShown(content + "perfil_130"));
  EXPECT_FALSE(card(4)->havePco);
  EXPECT_EQ(card(4)->StarsShown(), 0);
  const int before = Prefs::GetAvatarById(1);
  h.ClearSounds();
  ASSERT_TRUE(h.Press(content + "perfil_4"));
  EXPECT_EQ(h.Sounds(), std::vector<std::string>{"pointLose"});
  EXPECT_EQ(Prefs::GetAvatarById(1), before);
  EXPECT_TRUE(h.IsShown("MenuCanvas/PanelPerfil")) << "a refused card leaves the chooser open";

  // Slot 3 holds partner index 2; taking it for slot 1 swaps the two.
  const int slot1 = Prefs::GetAvatarById(1), slot3 = Prefs::GetAvatarById(3);
  // The swap below relies on this starting value. Cards count from 1 and stored indices from 0, so
  // `perfil_3` is index 2.
  ASSERT_EQ(slot3, 2);
  ASSERT_TRUE(h.Press(content + "perfil_3"));
  EXPECT_EQ(Prefs::GetAvatarById(1), 2);
  // Slot 3 receives what slot 1 held, so the same partner does not end up in both slots.
  EXPECT_EQ(Prefs::GetAvatarById(3), slot1);
  EXPECT_FALSE(h.IsShown("MenuCanvas/PanelPerfil"));

  ASSERT_TRUE(h.Press(kPanel + "Team/Slot2"));
  h.Step(2);
  // Scrolled down to the card, as a finger would.
  engine::Object* far = h.Find(content + "perfil_40");
  // Dropping the trailing slash gives the path of Content itself. A card at y = -5000 would move
  // the content to 5000 - 320 = 4680, bringing the card into view for the press.
  h.Find(content.substr(0, content.size() - 1))->rectTransform().anchoredPosition.y =
      -far->rectTransform().anchoredPosition.y - 320;
  h.Step();
  ASSERT_TRUE(h.Press(far));
  EXPECT_EQ(Prefs::GetAvatarById(2), 39);
}

TEST_F(OfflineSetupTest, StartOpensTheMatchWithTheChosenSettings) {
  ScreenHarness h;
  h.Load("GameMenu");
  // A value other than 0 is planted so that the check after the start proves the button clears it.
  DesafiosController::campanha = 2;
  ASSERT_TRUE(h.Press(kPanel + "Players/Option2"));
  ASSERT_TRUE(h.Press(kPanel + "Rounds/Option2"));
  ASSERT_TRUE(h.Press(kPanel + "Modalidade/Option2"));
  ASSERT_TRUE(h.Press(kPanel + "StartGame"));
  h.Step();
  EXPECT_EQ(h.ActiveScreen(), "LoadingScene");
  ASSERT_TRUE(h.StepUntil([&] { return h.ActiveScreen() == "GameScene"; }, 5));
  EXPECT_EQ(DesafiosController::campanha, 0);
  EXPECT_EQ(DesafiosController::qntPlayers, 2);
  // The second Rounds option means best of 3.
  EXPECT_EQ(DesafiosController::melhorDe, 3);
  EXPECT_EQ(DesafiosController::modalidade, 2);
  EXPECT_EQ(DesafiosController::localProfile.partnerSlot2, Prefs::GetAvatarById(2));
}

TEST_F(OfflineSetupTest, MenuScreenshot) {
  ScreenHarness h;
  h.Load("GameMenu");
  h.Step(2);
  std::string error;
  // An empty path means the screenshot failed, and `error` then carries the reason.
  const std::string path = h.Screenshot("menu-setup.png", &error);
  ASSERT_FALSE(path.empty()) << error;
  ASSERT_TRUE(h.Press(kPanel + "Team/Slot1"));
  h.Step(2);
  EXPECT_FALSE(h.Screenshot("menu-chooser.png", &error).empty()) << error;
}

}  // namespace
}  // namespace truco
