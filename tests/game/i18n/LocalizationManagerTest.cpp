/*
 * Checks how the current language is chosen and how a key becomes the text on screen. A stored
 * choice comes before the device's language, an unsupported device language falls back to English,
 * and Portuguese needs no table because the keys are Portuguese already. The manager, resource
 * root, device override and default store are shared by the process, so the fixture sets them up
 * and puts them back around each test.
 */
#include "game/i18n/LocalizationManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/i18n/LocalizedText.h"
#include "game/state/Prefs.h"
#include "game/util/Resources.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/store/KeyValueStore.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextTranslation.h"

namespace truco {
namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;

// Small tables of our own in a scratch resource folder, so the cases do
// not depend on the game's wording.
class LocalizationManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TRUCO_TEST_TMP");
    root_ = fs::path(tmp ? tmp : "/tmp") / "localization-manager-test";
    fs::create_directories(root_);
    std::ofstream(root_ / "localization-en.json")
        << R"({"items":[{"key":"Moedas","value":"Coins"},{"key":"Atenção","value":"Attention"},
                        {"key":"{0} moedas","value":"{0} coins"}]})";
    // Spanish has a single entry on purpose, so the cases in both languages use "Moedas".
    std::ofstream(root_ / "localization-es.json") << R"({"items":[{"key":"Moedas","value":"Monedas"}]})";
    // The root changes before the tables are forgotten, so the next lookup reads the scratch files
    // and not tables kept from earlier.
    Resources::SetRoot(root_);
    LocalizationManager::ForgetTables();
    KeyValueStore::SetDefault(std::make_unique<KeyValueStore>(KeyValueStore::Options{}));
  }
  // Undoes each global setting. The tables are forgotten once more after the root is reset, or
  // later tests would go on reading these small ones.
  void TearDown() override {
    LocalizationManager::Uninstall();
    LocalizationManager::SetRunLanguage(std::nullopt);
    SystemLanguages::SetDeviceOverride(std::nullopt);
    Resources::SetRoot({});
    LocalizationManager::ForgetTables();
    KeyValueStore::SetDefault(std::make_unique<KeyValueStore>(KeyValueStore::Options{}));
    fs::remove_all(root_);
  }
  // The override has to be in place before Install, which then starts the manager as on a device
  // of that language.
  static void Device(SystemLanguage language) {
    SystemLanguages::SetDeviceOverride(language);
    LocalizationManager::Install();
  }

  fs::path root_;
  engine::Engine engine_{engine::EngineOptions{.seed = 3}};
  engine::LogCapture log_;
};

TEST_F(LocalizationManagerTest, PortugueseGivesTheKeyBackInCapitals) {
  Device(SystemLanguage::Portuguese);
  EXPECT_EQ(LocalizationManager::Get("Moedas"), "MOEDAS");
  // The accented letters are raised as well: "ç" and "ã" become "Ç" and "Ã", which plain ASCII
  // upper-casing would leave alone.
  EXPECT_EQ(LocalizationManager::Get("Atenção"), "ATENÇÃO");
  EXPECT_EQ(LocalizationManager::GetLocalized("Moedas"), "Moedas");
  EXPECT_EQ(LocalizationManager::GetLanguageCode(), "pt");
  // Giving the key back is the normal answer in Portuguese, so it must not be logged as missing.
  EXPECT_EQ(log_.Count("no key="), 0u);
}

TEST_F(LocalizationManagerTest, EachDeviceLanguageReadsItsTable) {
  struct Case {
    SystemLanguage device;
    const char* code;
    const char* coins;
    bool unsupported;
  };
  const Case cases[] = {{SystemLanguage::English, "en", "COINS", false},
                        {SystemLanguage::Spanish, "es", "MONEDAS", false},
                        {SystemLanguage::German, "en", "COINS", true}};
  for (const Case& c : cases) {
    // Cleared for each case, so that the count below covers this device only.
    log_.Clear();
    Device(c.device);
    EXPECT_EQ(LocalizationManager::GetLanguageCode(), c.code);
    EXPECT_EQ(LocalizationManager::Get("Moedas"), c.coins);
    // Only the German case expects the line; the supported languages must leave it out.
    EXPECT_EQ(log_.Count("LocalizationManager language not supported=German using english"), c.unsupported ? 1u : 0u);
  }
}

TEST_F(LocalizationManagerTest, AMissingKeyComesBackInCapitalsAndIsLoggedOnce) {
  Device(SystemLanguage::English);
  EXPECT_EQ(LocalizationManager::Get("Sem tradução"), "SEM TRADUÇÃO");
  EXPECT_EQ(LocalizationManager::Translate("Sem tradução"), "Sem tradução");
  // Two lookups of the same key came before, by Get and by Translate, yet one line is logged.
  EXPECT_EQ(log_.Count("GetLocalized lang=English no key=Sem tradução"), 1u);
  EXPECT_FALSE(LocalizationManager::Has("Sem tradução"));
  // The key is written "Moedas": asking goes by letters, not by case.
  EXPECT_TRUE(LocalizationManager::Has("moedas"));
  EXPECT_EQ(LocalizationManager::Translate("12 - 3"), "12 - 3");
  EXPECT_EQ(log_.Count("no key=12 - 3"), 0u) << "numbers are never missing";
}

TEST_F(LocalizationManagerTest, TheStoredChoiceOutlivesTheDeviceAndTheRunPin) {
  Device(SystemLanguage::English);
  // The pin changes the language of this run and leaves the stored choice alone.
  LocalizationManager::SetRunLanguage(SystemLanguage::Portuguese);
  EXPECT_EQ(LocalizationManager::Language(), SystemLanguage::Portuguese);
  EXPECT_FALSE(KeyValueStore::Default().HasKey("language")) << "a pin is not stored";
  // An explicit choice beats the pin set above and is stored.
  LocalizationManager::SetLanguage(SystemLanguage::Spanish);
  EXPECT_EQ(Prefs::GetLanguage(), SystemLanguage::Spanish);
  // Installing again stands for a new start on an English device, where the stored Spanish must
  // win.
  Device(SystemLanguage::English);
  EXPECT_EQ(LocalizationManager::Language(), SystemLanguage::Spanish);
  EXPECT_EQ(LocalizationManager::GetLocalized("Moedas"), "Monedas");
}

TEST_F(LocalizationManagerTest, TextsAreDrawnTranslatedAndLocalizedTextsFollowASwitch) {
  Device(SystemLanguage::English);
  auto* label = engine::Object::Create("Label")->AddComponent<engine::Text>();
  // The key is "Atenção", so the match ignores case and the translation takes on the capitals of
  // the text.
  label->text = "ATENÇÃO";
  EXPECT_EQ(engine::TextTranslation::Shown(*label), "ATTENTION");
  // Matched by the "{0} moedas" entry, with 120 carried over as the part.
  label->text = "120 moedas";
  EXPECT_EQ(engine::TextTranslation::Shown(*label), "120 coins");
  // Turning the flag off shows the text as written, even where a translation exists.
  label->translate = false;
  EXPECT_EQ(engine::TextTranslation::Shown(*label), "120 moedas");

  auto* title = engine::Object::Create("Title");
  auto* text = title->AddComponent<engine::Text>();
  text->text = "Moedas";
  auto* localized = title->AddComponent<LocalizedText>();
  // The component keeps the original text as its key before replacing it with "COINS". The switch
  // below looks up "Moedas" again; looking up "COINS" in the Spanish table would find nothing.
  localized->UpdateUI();
  EXPECT_EQ(text->text, "COINS");
  EXPECT_EQ(localized->GetKey(), "Moedas");
  LocalizationManager::SwitchLanguage(SystemLanguage::Spanish, true);
  EXPECT_EQ(text->text, "MONEDAS");
  EXPECT_EQ(engine::TextTranslation::Shown(*text), "MONEDAS") << "never translated twice";
  // Destroyed at once, so the update that follows meets a component which no longer exists.
  engine::Object::DestroyImmediate(title);
  LocalizationManager::UpdateLocalizedTexts();  // a destroyed one is dropped, not touched
}

}  // namespace
}  // namespace truco
