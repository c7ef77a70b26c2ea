/*
 * Checks the player preferences against a key-value store that the fixture replaces for each test.
 * Values go in through Prefs and are read back from the store, or the other way round, which pins
 * down key names, stored kinds and defaults. The store, the clock source and the device language
 * are process-wide, so the fixture sets all three before a test and resets them afterwards. One
 * test swaps in a store backed by a file to see which changes are written at once.
 */
#include "game/state/Prefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

#include "game/util/WallClock.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Random.h"
#include "platform/engine/store/KeyValueStore.h"

namespace truco {
namespace {

using engine::KeyValueStore;

// Gives each test an empty store, a fixed clock and a Spanish device, so that results depend
// neither on the machine nor on the test that ran before.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeyValueStore::SetDefault(std::make_unique<KeyValueStore>(KeyValueStore::Options{}));
    // Spanish is neither the language the tests store nor the English fallback, so reading Spanish
    // shows that the device's language was used.
    SystemLanguages::SetDeviceOverride(SystemLanguage::Spanish);
    // The clock reads now_ on each call, so a test moves time just by changing that field.
    WallClock::SetSource([this] { return now_; });
  }
  void TearDown() override {
    // The clock source holds a pointer to this fixture, so it has to go before the fixture is
    // destroyed.
    WallClock::SetSource({});
    SystemLanguages::SetDeviceOverride(std::nullopt);
    KeyValueStore::SetDefault(std::make_unique<KeyValueStore>(KeyValueStore::Options{}));
  }
  static KeyValueStore& Store() { return KeyValueStore::Default(); }

  // Returns a path where no file exists yet: a leftover from an earlier run is deleted, but the
  // directory is kept. TRUCO_TEST_TMP chooses the base directory, with /tmp as the fallback.
  std::filesystem::path TempFile(const std::string& name) {
    const char* tmp = std::getenv("TRUCO_TEST_TMP");
    auto dir = std::filesystem::path(tmp ? tmp : "/tmp") / "prefs-test";
    std::filesystem::create_directories(dir);
    auto path = dir / name;
    std::filesystem::remove(path);
    return path;
  }

  // The fixed seed makes random draws that go through the engine repeat from run to run.
  engine::Engine engine_{engine::EngineOptions{.seed = 7}};
  DateTime now_ = *DateTimeExtensions::ToDateTime("2026-05-10T12:00:00Z");
};

// Holds the expected defaults in one place, as they are checked twice: on a store that was never
// written and on one that was filled and then emptied. A new preference belongs both here and
// among the setters of the test below.
void ExpectEmptyStoreDefaults() {
  EXPECT_EQ(Prefs::CurrentLoginMode(), LoginMode::None);
  EXPECT_EQ(Prefs::GetQtnPlayers(), 1);
  EXPECT_EQ(Prefs::GetMelhorDe(), 1);
  EXPECT_EQ(Prefs::GetModalidade(), 1);
  EXPECT_TRUE(Prefs::GetSoundOn());
  EXPECT_FLOAT_EQ(Prefs::GetVolume(), 0.5f);
  EXPECT_EQ(Prefs::GetLevel(), 0);
  EXPECT_FALSE(Prefs::IsDefinedLevel());
  EXPECT_FALSE(Prefs::HasNickname());
  EXPECT_FALSE(Prefs::IsDefinedAvatar());
  EXPECT_EQ(Prefs::GetAvatarUrl(), "");
  EXPECT_FALSE(Prefs::GetUsePhotoAvatar());
  EXPECT_FALSE(Prefs::HasGameStarted());
  EXPECT_EQ(Prefs::GetGameStartedTime(), DateTimeExtensions::Zero());
  EXPECT_EQ(Prefs::GetOitava(3), 0);
  EXPECT_EQ(Prefs::GetWinner(), 0);
  EXPECT_FALSE(Prefs::HasWorldcupMode());
  EXPECT_EQ(Prefs::GetUnlockAvatars(), "");
  EXPECT_EQ(Prefs::GetCreditos(), 0);
  EXPECT_EQ(Prefs::GetCurrencyAmount("packnormal"), 0.0f);
  // With no language stored the device decides, and the fixture made it Spanish.
  EXPECT_EQ(Prefs::GetLanguage(), SystemLanguage::Spanish);
}

TEST_F(PrefsTest, EmptyStoreDefaultsAndNothingSurvivesDeleteAll) {
  ExpectEmptyStoreDefaults();

  Prefs::SetCurrentLoginMode(LoginMode::Google);
  Prefs::SetQtnPlayers(3);
  Prefs::SetMelhorDe(5);
  Prefs::SetModalidade(3);
  Prefs::SetSoundOn(false);
  Prefs::SetVolume(0.1f);
  Prefs::SetLevel(4);
  Prefs::SetNickname("Zé");
  Prefs::SetAvatar(9);
  Prefs::SetAvatarUrl("http://photo");
  Prefs::SetUsePhotoAvatar(true);
  Prefs::SetGameStarted(true);
  Prefs::SetGameStartedTime();
  Prefs::SetOitava(3, 7);
  Prefs::SetWinner(2);
  Prefs::SetWorldcupMode(1);
  Prefs::SetUnlockAvatar(5, true);
  Prefs::SetCreditos(500);
  Prefs::AddCurrencyAmount("packnormal", 2);
  Prefs::SetLanguage(SystemLanguage::English);
  // A few values are read back first, to show that the setters took effect. Otherwise the defaults
  // after the deletion would prove nothing.
  EXPECT_EQ(Prefs::GetModalidade(), 3);
  EXPECT_EQ(Prefs::GetLanguage(), SystemLanguage::English);
  EXPECT_EQ(Prefs::GetGameStartedTime(), now_);

  // Sign-out: every key is gone, so every accessor reads its default again.
  Store().DeleteAll();
  ExpectEmptyStoreDefaults();
}

TEST_F(PrefsTest, NicknameDefaultIsDrawnFreshAndNeverStored) {
  for (int i = 0; i < 200; ++i) {
    const auto nickname = Prefs::GetNickname();
    // rfind with position 0 can only match at the very start, so this is a prefix test.
    ASSERT_EQ(nickname.rfind("Jogador", 0), 0u) << nickname;
    // "Jogador" has seven letters, so the number starts at index 7. stoi throws if no digits
    // follow.
    const int number = std::stoi(nickname.substr(7));
    EXPECT_GE(number, 0);
    EXPECT_LE(number, 999);
  }
  EXPECT_FALSE(Prefs::HasNickname());

  // Two generators with the same seed must give the same name, which shows that no other source of
  // chance is mixed in.
  engine::Random a(11), b(11);
  EXPECT_EQ(Prefs::GetNickname(a), Prefs::GetNickname(b));  // the source decides, nothing else

  engine::Random random(3);
  for (int i = 0; i < 5000; ++i) {
    const int number = std::stoi(Prefs::GenerateRandomNickname(random).substr(7));
    // The generator's own range is narrower than the bounds checked for the default above: 1 to
    // 998, against 0 to 999.
    ASSERT_GE(number, 1);
    ASSERT_LE(number, 998);
  }
  EXPECT_FALSE(Prefs::HasNickname());

  Prefs::SetNickname("Tonhão");
  EXPECT_EQ(Prefs::GetNickname(), "Tonhão");
}

// Pins the exact key texts, because changing one would orphan the values players have already
// saved. The 0 in the numbered keys is a fixed part of the prefix and not padding: slot 3 gives
// oitava_03, but slot 12 gives oitava_012. The parceiro_ keys have no such zero.
TEST_F(PrefsTest, CompositeKeys) {
  Prefs::SetAvatarById(2, 5);
  Prefs::SetOitava(3, 11);
  Prefs::SetOitava(12, 4);
  Prefs::SetQuarta(1, 2);
  Prefs::SetSemi(0, 3);
  Prefs::SetFinal(1, 6);
  Prefs::SetUnlockAvatar(57, true);
  Prefs::SetWorldCupTeam("onlineworldcup_oitava_2", 8);
  Prefs::SetCurrencyAmount("packspecial", 3);
  const std::pair<const char*, int> stored[] = {
      {"player02", 5}, {"oitava_03", 11}, {"oitava_012", 4}, {"quarta_01", 2}, {"semi_00", 3},
      {"final_01", 6}, {"parceiro_57", 1}, {"onlineworldcup_oitava_2", 8},
  };
  // The fallback of -1 differs from each expected value, so a missing key can't pass for a stored
  // one.
  for (const auto& [key, value] : stored) EXPECT_EQ(Store().GetInt(key, -1), value) << key;
  // Pack counts are kept as floats, unlike the integers above, and must be read as that kind.
  EXPECT_EQ(Store().GetFloat("INAPP_PURCHASED_packspecial", -1), 3.0f);

  // The player's own avatar and avatar slot 1 share the key player01, so writing either changes
  // both.
  Prefs::SetAvatar(42);
  EXPECT_EQ(Prefs::GetAvatarById(1), 42);
  EXPECT_EQ(Store().GetInt("player01"), 42);
  Prefs::SetAvatarById(1, 17);
  EXPECT_EQ(Prefs::GetAvatar(), 17);
  // Slot 2 counts as defined because it was set at the top of this test, while slot 3 was never
  // written.
  EXPECT_TRUE(Prefs::IsDefinedAvatarBot(2));
  EXPECT_FALSE(Prefs::IsDefinedAvatarBot(3));
  EXPECT_EQ(Prefs::GetCreditosKey(), "creditos");
}

TEST_F(PrefsTest, TruthValuesReadTrueOnlyForOne) {
  const std::pair<int, bool> cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
  for (auto [stored, expected] : cases) {
    Store().SetInt("SoundOn", stored);
    Store().SetInt("gameStarted", stored);
    Store().SetInt("parceiro_4", stored);
    Store().SetInt("dontShowAgain_-12345", stored);
    EXPECT_EQ(Prefs::GetSoundOn(), expected) << stored;
    EXPECT_EQ(Prefs::HasGameStarted(), expected) << stored;
    EXPECT_EQ(Prefs::HasUnlockedAvatar(4), expected) << stored;
    // The default passed here is true, yet a stored 0, 2 or -1 still reads false: the default
    // doesn't stand in for an integer that is present.
    EXPECT_EQ(Prefs::GetBool("dontShowAgain_-12345", true), expected) << stored;
  }
  // The loop left SoundOn at -1, which reads false, so the true below can only come from the
  // default.
  Store().SetString("SoundOn", "1");  // another kind reads as the default
  EXPECT_TRUE(Prefs::GetSoundOn());
  EXPECT_FALSE(Prefs::GetBool("absent", false));
  EXPECT_TRUE(Prefs::GetBool("absent", true));
  Prefs::SetBool("flag", true);
  EXPECT_EQ(Store().GetInt("flag"), 1);
}

TEST_F(PrefsTest, UnlockedAvatarsText) {
  // The ids are set out of order, yet the text lists them ascending, each followed by an
  // underscore. The ids 0 and 135 are stored but left out, so the text covers 1 to 134.
  for (int id : {57, 3, 1, 2, 134, 135, 0}) Prefs::SetUnlockAvatar(id, true);
  EXPECT_EQ(Prefs::GetUnlockAvatars(), "1_2_3_57_134_");
  Prefs::SetUnlockAvatar(134, false);
  // A stored 2 is not a true value, so avatar 2 drops out of the text as if it were locked.
  Store().SetInt("parceiro_2", 2);
  EXPECT_EQ(Prefs::GetUnlockAvatars(), "1_3_57_");
}

TEST_F(PrefsTest, CoinsExperienceAndScore) {
  Prefs::AddCreditos(50);
  Prefs::SubtractCreditos(80);
  EXPECT_EQ(Prefs::GetCreditos(), -30);  // no sign check, by design
  // Sums that pass the int range stop at its edge instead of wrapping: one below the maximum plus
  // 10 gives the maximum.
  Prefs::SetCreditos(std::numeric_limits<int>::max() - 1);
  Prefs::AddCreditos(10);
  EXPECT_EQ(Prefs::GetCreditos(), std::numeric_limits<int>::max());
  Prefs::SetCreditos(std::numeric_limits<int>::min() + 1);
  // Minus the smallest int doesn't fit in an int, so subtracting can't be done by negating the
  // amount and adding it. The true difference is 1 and must come out exactly.
  Prefs::SubtractCreditos(std::numeric_limits<int>::min());  // min + 1 - min = 1
  EXPECT_EQ(Prefs::GetCreditos(), 1);

  Prefs::AddExperience(5);
  Prefs::AddExperience(7);
  EXPECT_EQ(Prefs::GetExperience(), 12);
  Prefs::AddScore(5);
  EXPECT_EQ(Prefs::GetScore(), 5);
}

TEST_F(PrefsTest, PackCounts) {
  // The capture has to exist before the calls whose messages are checked below.
  engine::LogCapture log;
  Prefs::SetCurrencyAmount("packnormal", 2);
  // A negative amount is refused with a logged message, and the unchanged balance of 2 is
  // returned.
  EXPECT_EQ(Prefs::AddCurrencyAmount("packnormal", -1), 2.0f);
  EXPECT_EQ(Prefs::GetCurrencyAmount("packnormal"), 2.0f);
  EXPECT_TRUE(log.Contains("AddCurrencyAmount=packnormal amount=-1"));
  EXPECT_TRUE(log.Contains("AddCurrencyAmount não pode receber valor negativo: -1 utilize ExpendCurrencyAmount "
                           "para gastar uma currency"));
  // NaN fails each ordered comparison, so a plain test for negative amounts lets it through. It
  // has to leave the balance alone, since a stored NaN would spoil all later sums.
  EXPECT_EQ(Prefs::AddCurrencyAmount("packnormal", NAN), 2.0f);
  EXPECT_EQ(Prefs::AddCurrencyAmount("packnormal", 1.5f), 3.5f);

  // Spending more than the balance returns false and changes nothing.
  EXPECT_FALSE(Prefs::ExpendCurrencyAmount("packspecial", 1));
  EXPECT_EQ(Prefs::GetCurrencyAmount("packspecial"), 0.0f);
  Prefs::SetCurrencyAmount("packspecial", 1);
  // Spending exactly the whole balance is allowed and ends at zero.
  EXPECT_TRUE(Prefs::ExpendCurrencyAmount("packspecial", 1));
  EXPECT_EQ(Prefs::GetCurrencyAmount("packspecial"), 0.0f);
  EXPECT_FALSE(Prefs::ExpendCurrencyAmount("packspecial", -5));  // would add packs
  EXPECT_EQ(Prefs::GetCurrencyAmount("packspecial"), 0.0f);
  EXPECT_TRUE(log.Contains("ExpendCurrencyAmount=packspecial amount=1"));

  constexpr float kMax = std::numeric_limits<float>::max();
  // Both starts overflow a float once half the maximum is added, to 1.5 and 1.25 times the
  // maximum. The result must stop at the largest finite value, as infinity could never be spent
  // down again.
  for (float start : {kMax, kMax * 0.75f}) {
    Prefs::SetCurrencyAmount("packultimate", start);
    const float result = Prefs::AddCurrencyAmount("packultimate", kMax * 0.5f);
    EXPECT_EQ(result, kMax);
    EXPECT_EQ(Prefs::GetCurrencyAmount("packultimate"), kMax);
    EXPECT_FALSE(std::isinf(Prefs::GetCurrencyAmount("packultimate")));
  }
}

// Tells apart values written to the file at once from those that wait for a later save.
TEST_F(PrefsTest, SaveAtOnceForLoginModeAndPacksOutsideDevelopmentBuilds) {
  const auto path = TempFile("store.json");
  KeyValueStore::SetDefault(std::make_unique<KeyValueStore>(KeyValueStore::Options{.path = path.string()}));
  Prefs::SetCurrentLoginMode(LoginMode::Guest);
  Prefs::AddCurrencyAmount("packlegendary", 2);
  Prefs::SetCreditos(90);  // saved later, with the rest

  // A second store on the same path sees only what has reached the file, while the default store
  // would also show values still held in memory.
  KeyValueStore reread({.path = path.string()});
  EXPECT_EQ(reread.GetInt("LOGIN_TYPE"), 2);
  // The pack count is on file only when the build is not a debug one, so the expectation follows
  // the build that runs the test.
  EXPECT_EQ(reread.HasKey("INAPP_PURCHASED_packlegendary"), !Prefs::IsDebugBuild());
  EXPECT_FALSE(reread.HasKey("creditos"));
}

TEST_F(PrefsTest, LoginModeOutOfRangeReadsNone) {
  // The mode is stored as a number. Google is 3, and a number with no mode, such as 9, reads as
  // None instead of being cast blindly.
  Store().SetInt("LOGIN_TYPE", 3);
  EXPECT_EQ(Prefs::CurrentLoginMode(), LoginMode::Google);
  Store().SetInt("LOGIN_TYPE", 9);
  EXPECT_EQ(Prefs::CurrentLoginMode(), LoginMode::None);
}

TEST_F(PrefsTest, Language) {
  const std::pair<const char*, SystemLanguage> cases[] = {
      {"portuguese", SystemLanguage::Portuguese},
      {"PORTUGUESE", SystemLanguage::Portuguese},
      {"English", SystemLanguage::English},
      {"Klingon", SystemLanguage::Spanish},  // the device's
      {"", SystemLanguage::Spanish},
  };
  // Stored names match whatever their case, and a name that isn't known falls back to the device's
  // language.
  for (const auto& [stored, expected] : cases) {
    Store().SetString("language", stored);
    EXPECT_EQ(Prefs::GetLanguage(), expected) << stored;
  }
  Prefs::SetLanguage(SystemLanguage::Portuguese);
  // Saving writes the language's name with a capital, not a number.
  EXPECT_EQ(Store().GetString("language"), "Portuguese");
  Store().DeleteKey("language");
  SystemLanguages::SetDeviceOverride(SystemLanguage::Portuguese);
  EXPECT_EQ(Prefs::GetLanguage(), SystemLanguage::Portuguese);

  // Without the override the device language comes from TRUCO_LANGUAGE. A name it doesn't know
  // gives English there, unlike an unknown stored name, which gives the device's language.
  SystemLanguages::SetDeviceOverride(std::nullopt);
  ::setenv("TRUCO_LANGUAGE", "Portuguese", 1);
  EXPECT_EQ(SystemLanguages::Device(), SystemLanguage::Portuguese);
  ::setenv("TRUCO_LANGUAGE", "Elvish", 1);
  EXPECT_EQ(SystemLanguages::Device(), SystemLanguage::English);
  ::unsetenv("TRUCO_LANGUAGE");
}

TEST_F(PrefsTest, DateTimes) {
  EXPECT_EQ(Prefs::GetGameStartedTime(), DateTimeExtensions::Zero());
  Prefs::SetGameStartedTime();
  // Moving the clock after saving shows that the saved moment is returned, not the current one.
  now_ += std::chrono::seconds(30);
  EXPECT_EQ(Prefs::GetGameStartedTime(), now_ - std::chrono::seconds(30));
  // Text that doesn't parse reads as the zero date, the same as a missing key.
  Store().SetString("gameStartedTime", "damaged");
  EXPECT_EQ(Prefs::GetGameStartedTime(), DateTimeExtensions::Zero());

  // A fresh device finds the daily reward one interval old.
  EXPECT_EQ(DateTimeExtensions::ToDateTime(Prefs::GetDiaria()), now_ - std::chrono::seconds(86400));
  Prefs::SetDiaria("2026-05-01T08:00:00.000Z");
  EXPECT_EQ(Prefs::GetDiaria(), "2026-05-01T08:00:00.000Z");
  // The daily reward's time reads back through Prefs but is not kept under this key in the store.
  EXPECT_FALSE(Store().HasKey("diaria"));
}

}  // namespace
}  // namespace truco
