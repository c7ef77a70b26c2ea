/*
 * Starts the whole client inside the test process with a set of options, then checks its exit code
 * and what the run leaves behind: a picture, a log file or the state of the sound output. The
 * default key-value store, the current sound output and the debug log belong to the process, so
 * tests that write preferences install a new store before and after themselves. Startup and
 * shutdown are tested through the lifetime of one startup object, which is why those tests use
 * inner scopes. Files go to one shared temporary directory.
 */
#include "apps/truco/ClientApp.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "apps/truco/ClientStartup.h"
#include "game/screens/SoundSettings.h"
#include "game/state/Prefs.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/store/KeyValueStore.h"

namespace truco {
namespace {

// The directory outlives a test run, and creating it again is no error. Tests that read a file
// back therefore remove the old one first.
std::filesystem::path TempDir() {
  const char* tmp = std::getenv("TRUCO_TEST_TMP");
  std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "truco-client";
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(ClientAppTest, ScreenshotOfTheArtGalleryIsAPictureOfTheAskedSize) {
  std::string path = (TempDir() / "gallery.png").string();
  // A picture left by an earlier run would satisfy the checks below even if this run wrote none.
  std::filesystem::remove(path);
  ClientOptions options;
  options.screen = "ArtGallery";
  options.screenshotPath = path;
  options.width = 960;
  options.height = 540;
  ASSERT_EQ(ClientApp(options).Run(), 0);
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->w, 960);
  EXPECT_EQ(loaded->h, 540);
  // The card faces are there: the top left of the gallery holds bright paper.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  int bright = 0;
  // The region is 428 by 110 pixels, 47,080 in all, so the limit of 5000 asks for roughly a tenth
  // of it to be paper.
  for (int y = 50; y < 160; ++y)
    for (int x = 12; x < 440; ++x) {
      // Rows are pitch bytes apart, which may be more than width times 4. RGBA32 fixes the byte
      // order as red, green, blue, alpha on every platform.
      auto* p = static_cast<std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
      // Blue has the lower limit so that slightly warm paper still counts as bright.
      if (p[0] > 220 && p[1] > 220 && p[2] > 210) ++bright;
    }
  EXPECT_GT(bright, 5000);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(loaded);
}

TEST(ClientAppTest, AnUnknownScreenIsRefused) {
  ClientOptions options;
  options.screen = "NoSuchScreen";
  options.screenshotPath = (TempDir() / "none.png").string();
  // The refusal has its own exit code, 2, and must come before a picture file is created.
  EXPECT_EQ(ClientApp(options).Run(), 2);
  EXPECT_FALSE(std::filesystem::exists(options.screenshotPath));
}

TEST(ClientAppTest, HeadlessRunsItsFramesAndEnds) {
  ClientOptions options;
  options.headless = true;
  options.frames = 30;
  EXPECT_EQ(ClientApp(options).Run(), 0);
}

// A file that cannot be opened reads as an empty string, so a check that some text is absent means
// something only beside a check that other text is present.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ClientStartupTest, TheStoredVolumeAndSwitchReachTheSoundOutput) {
  engine::KeyValueStore::SetDefault(std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::Options{}));
  Prefs::SetVolume(0.25f);
  // Volume and switch are stored separately: turning the sound off must not lose the 0.25.
  Prefs::SetSoundOn(false);
  {
    // The constructor carries the stored preferences to the output, and leaving this scope closes
    // it again. The checks on the running output must stay inside.
    ClientStartup startup({.headless = true});
    EXPECT_FLOAT_EQ(engine::Audio::Current().masterVolume(), 0.25f);
    EXPECT_FALSE(engine::Audio::Current().soundOn());
    // With the switch off the effective volume is 0 although the master volume still reads 0.25.
    EXPECT_EQ(engine::Audio::Current().EffectiveVolume(), 0.f);
    Prefs::SetSoundOn(true);
    // Apply brings the changed preference to the open output. The volume is not set again, so the
    // 0.25 seen next is the one kept while muted.
    SoundSettings::Apply();
    EXPECT_FLOAT_EQ(engine::Audio::Current().EffectiveVolume(), 0.25f);
  }
  // Closed with the run: the next one starts from a fresh silent output.
  EXPECT_TRUE(engine::Audio::Current().soundOn());
  engine::KeyValueStore::SetDefault(std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::Options{}));
}

TEST(ClientStartupTest, TheLogGoesToItsFileAndAnOverlongOneIsSetAside) {
  const auto log = TempDir() / "truco.log";
  const auto old = TempDir() / "truco.1.log";
  std::filesystem::remove(log);
  std::filesystem::remove(old);
  {
    // The inner scope ends the run and closes the file, so the reads and the resize below work on
    // a finished log.
    ClientStartup startup({.logPath = log.string(), .headless = true});
    engine::Debug::Log("first run line");
  }
  engine::Debug::Log("after the run");  // the file is closed with the run
  EXPECT_NE(ReadAll(log).find("first run line"), std::string::npos);
  EXPECT_EQ(ReadAll(log).find("after the run"), std::string::npos);

  // Past the limit, the next start moves it aside and begins a new one.
  std::filesystem::resize_file(log, ClientStartup::kMaxLogBytes + 1);
  {
    ClientStartup startup({.logPath = log.string(), .headless = true});
    engine::Debug::Log("second run line");
  }
  // The file set aside still has its full length, one byte over the limit, so it was moved whole
  // and not cut.
  EXPECT_EQ(std::filesystem::file_size(old), ClientStartup::kMaxLogBytes + 1);
  EXPECT_NE(ReadAll(log).find("second run line"), std::string::npos);
  EXPECT_EQ(ReadAll(log).find("first run line"), std::string::npos);

  // A log that cannot be written leaves the client running on stderr.
  const auto notADirectory = TempDir() / "plain-file";
  // A plain file used as a directory makes the open fail for every user, which permission bits
  // would not do for root.
  std::ofstream(notADirectory) << "x";
  EXPECT_FALSE(ClientStartup::OpenLog((notADirectory / "truco.log").string()));
  engine::Debug::OpenFile("");
}

TEST(ClientAppTest, ScreenshotOfTheMatchShowsADealtTable) {
  engine::KeyValueStore::SetDefault(std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::Options{}));
  std::string path = (TempDir() / "match.png").string();
  ClientOptions options;
  options.screen = "GameScene";
  options.screenshotPath = path;
  options.width = 960;
  options.height = 540;
  // The picture has to show cards already on the table, so the scene gets time to run before it is
  // taken.
  options.settleSeconds = 3;
  ASSERT_EQ(ClientApp(options).Run(), 0);
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  // The table's felt fills the middle and the local hand's faces (bright
  // paper) lie at the bottom centre.
  int paper = 0, dark = 0;
  // Here 300 by 120 pixels are read, 36,000 in all, of which more than 2000 must be paper.
  for (int y = 400; y < 520; ++y)
    for (int x = 330; x < 630; ++x) {
      auto* p = static_cast<std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
      if (p[0] > 200 && p[1] > 200 && p[2] > 190) ++paper;
    }
  // Of these 360 by 140 pixels, 50,400 in all, fewer than 500 may be nearly black. A table that
  // was never drawn and stayed black would count them all.
  for (int y = 200; y < 340; ++y)
    for (int x = 300; x < 660; ++x) {
      auto* p = static_cast<std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
      if (p[0] < 12 && p[1] < 12 && p[2] < 12) ++dark;
    }
  EXPECT_GT(paper, 2000);
  EXPECT_LT(dark, 500);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(loaded);
  engine::KeyValueStore::SetDefault(std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::Options{}));
}

}  // namespace
}  // namespace truco

namespace truco {
namespace {

// The window seeds its random source at every start (a new deal order and
// new rivals); a seed given on the command line repeats a run. Full screen
// comes back as the settings left it.
TEST(ClientAppTest, TheWindowDrawsANewSeedAtEveryStartUnlessGivenOne) {
  // The last argument, 0, keeps a video driver already chosen in the environment; the dummy one is
  // used only when none is set.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  engine::KeyValueStore::SetDefault(std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::Options{}));
  Prefs::SetFullscreen(true);
  const auto log = TempDir() / "window.log";
  // Runs one complete client start and returns the seed it logged, or a phrase saying why there is
  // none. The phrases are not numbers, so they cannot pass for a seed.
  auto seedOf = [&](std::optional<std::uint64_t> seed) -> std::string {
    // The search below takes the first match, so a line from the previous start must not remain.
    std::filesystem::remove(log);
    ClientOptions options;
    options.screen = "BadConnection";
    options.frames = 2;
    options.logPath = log.string();
    options.seed = seed;
    if (ClientApp(options).Run() != 0) return "no window";
    const std::string text = ReadAll(log);
    const size_t at = text.find("window: seed=");
    if (at == std::string::npos) return "no seed line";
    // The marker is 13 characters long. For a line "window: seed=42" at position 0 the text starts
    // at 13, the line break is at 15, and 15 - 0 - 13 leaves the two characters "42".
    return text.substr(at + 13, text.find('\n', at) - at - 13);
  };
  const std::string first = seedOf(std::nullopt);
  if (first == "no window") GTEST_SKIP() << "no window here";
  EXPECT_NE(first, seedOf(std::nullopt));
  EXPECT_EQ(seedOf(42), "42");
  // Each start removes the log first, so this reads the run with seed 42 alone.
  EXPECT_NE(ReadAll(log).find("fullscreen=1"), std::string::npos);
  engine::KeyValueStore::SetDefault(std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::Options{}));
}

}  // namespace
}  // namespace truco
