#include "apps/truco/ClientApp.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

namespace truco {
namespace {

std::filesystem::path TempDir() {
  const char* tmp = std::getenv("TRUCO_TEST_TMP");
  std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "truco-client";
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(ClientAppTest, ScreenshotOfTheArtGalleryIsAPictureOfTheAskedSize) {
  std::string path = (TempDir() / "gallery.png").string();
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
  for (int y = 50; y < 160; ++y)
    for (int x = 12; x < 440; ++x) {
      auto* p = static_cast<std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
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
  EXPECT_EQ(ClientApp(options).Run(), 2);
  EXPECT_FALSE(std::filesystem::exists(options.screenshotPath));
}

TEST(ClientAppTest, HeadlessRunsItsFramesAndEnds) {
  ClientOptions options;
  options.headless = true;
  options.frames = 30;
  EXPECT_EQ(ClientApp(options).Run(), 0);
}

}  // namespace
}  // namespace truco
