/*
 * Presses the language buttons in a real menu scene and checks that the choice shows at once and
 * is still there after a restart. Two harnesses run one after the other on the same store
 * directory, the second standing for the next start of the game. Options 1, 2 and 3 are
 * Portuguese, English and Spanish.
 */
#include "game/screens/i18n/LanguageChooser.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/i18n/LocalizationManager.h"
#include "game/screens/UiBuilder.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextTranslation.h"
#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {

class LanguageChooserTest : public ::testing::Test {
 protected:
  // The device override is global and would otherwise reach the tests that follow.
  void TearDown() override { SystemLanguages::SetDeviceOverride(std::nullopt); }

  // The settings' row on the menu, and a label beside it.
  static engine::Text* BuildRow(ScreenHarness& h) {
    // The scene is loaded first, then the row and label are laid over it on a layer of their own.
    // The label's text is Portuguese, the language the tables use as keys.
    h.Load("GameMenu");
    engine::Object* layer = UiBuilder::Layer("SettingsTest", 50);
    UiBuilder::Backdrop(layer);
    engine::Object* row = engine::Object::Create("Language", layer);
    UiBuilder::Place(row, {0.5f, 0.5f}, {}, {600, 90});
    LanguageChooser::Build(row);
    engine::Text* label = UiBuilder::Label(layer, "Label", "Jogar", 30, {300, 60});
    label->gameObject()->rectTransform().anchoredPosition = {0, 120};
    // One frame passes before the tests look at or press the row.
    h.Step();
    return label;
  }
  static bool Lit(ScreenHarness& h, int option) {
    auto* image = h.Find("SettingsTest/Language/Option" + std::to_string(option))->GetComponent<engine::Image>();
    // The chosen option is told by its colour alone: green above 0.6 counts as lit.
    return image->color.g > 0.6f;
  }
};

TEST_F(LanguageChooserTest, AChoiceIsShownAtOnceAndKeptAcrossARestart) {
  const std::string store = ScreenHarness::NewStoreDirectory();
  SystemLanguages::SetDeviceOverride(SystemLanguage::English);
  {
    ScreenHarnessOptions o;
    o.storeDirectory = store;
    o.language = std::nullopt;  // the device's, as on a first start
    ScreenHarness h(o);
    engine::Text* label = BuildRow(h);
    EXPECT_TRUE(Lit(h, 2)) << "the device speaks English";
    EXPECT_FALSE(Lit(h, 1));
    EXPECT_EQ(engine::TextTranslation::Shown(*label), "Play");
    EXPECT_EQ(h.TextOf("SettingsTest/Language/Option3/Text"), "Español");

    // No step or reload follows the press: the lit option, the language and the translated label
    // are all expected to have changed by now.
    ASSERT_TRUE(h.Press("SettingsTest/Language/Option3"));
    EXPECT_TRUE(Lit(h, 3));
    EXPECT_FALSE(Lit(h, 2));
    EXPECT_EQ(LocalizationManager::Language(), SystemLanguage::Spanish);
    EXPECT_EQ(engine::TextTranslation::Shown(*label), "Jugar");
    // The caption follows the language, unlike the option names, which stay as their own speakers
    // write them.
    const engine::Text* caption = h.Find("SettingsTest/Language/Caption")->GetComponent<engine::Text>();
    EXPECT_EQ(engine::TextTranslation::Shown(*caption), "Idioma");
    const engine::Text* own = h.Find("SettingsTest/Language/Option1/Text")->GetComponent<engine::Text>();
    EXPECT_EQ(engine::TextTranslation::Shown(*own), "Português") << "a language keeps its own name";
    std::string error;
    EXPECT_FALSE(h.Screenshot("settings-language-es.png", &error).empty()) << error;
    // Closes the first run before the second opens the same store, where the choice must be found.
    h.CloseApplication();
  }
  {
    // The device still speaks English; the player's choice wins.
    ScreenHarnessOptions o;
    o.storeDirectory = store;
    o.language = std::nullopt;
    ScreenHarness h(o);
    engine::Text* label = BuildRow(h);
    // Read before anything is pressed, so the value can only come from the first run.
    EXPECT_EQ(Prefs::GetLanguage(), SystemLanguage::Spanish);
    EXPECT_TRUE(Lit(h, 3));
    EXPECT_EQ(engine::TextTranslation::Shown(*label), "Jugar");
    // Going back to Portuguese shows the label's own text again, so translating had not
    // overwritten it.
    ASSERT_TRUE(h.Press("SettingsTest/Language/Option1"));
    EXPECT_EQ(engine::TextTranslation::Shown(*label), "Jogar");
  }
  std::filesystem::remove_all(store);
}

}  // namespace
}  // namespace truco
