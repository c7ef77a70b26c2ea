/*
 * Checks that the image downloader turns bad answers into failures, shares one download between
 * equal requests and keeps a bounded cache. A loopback server picks its answer by path, and the
 * downloader is configured with tight limits so that small bodies and short waits already exceed
 * them. Callbacks of downloads arrive through dispatcher_, so Get() pumps it until one of them has
 * run. The downloader is static: each test configures it in SetUp and must shut it down in
 * TearDown.
 */
#include "game/backend/ImageDownloader.h"

#include <gtest/gtest.h>

#include <mutex>

#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Dispatcher.h"
#include "platform/net/HttpServer.h"
#include "platform/social/ProviderPicture.h"
#include "tests/platform/engine/core/PumpUntil.h"

namespace truco {
namespace {

// Pictures of every kind of trouble on a loopback port; "/slow.png" is
// answered only when the test ends.
class ImageDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Debug::SetThreshold(engine::LogSeverity::Error);
    png_ = social::ProviderPicture::Png("Ana", "fb1", 64);
    server_.SetAsyncRequestHandler([this](const net::HttpRequest& r, net::HttpServer::Responder respond) {
      ++requests_;
      net::HttpResponse ok;
      ok.contentType = "image/png";
      if (r.target == "/slow.png") {
        std::lock_guard lock(mutex_);
        // Keeping the responder holds the request open, so only the downloader's own 300 ms
        // time-out can end it.
        slow_.push_back(std::move(respond));
        return;
      }
      if (r.target == "/missing.png") return respond(net::HttpResponse::Error(404, "not_found", "no"));
      if (r.target == "/text.png") return respond(net::HttpResponse::Text(200, "<html>not a picture</html>"));
      if (r.target == "/huge.png") {
        // 3000 bytes, above the limit of 2048 set below.
        ok.body = std::string(3000, 'x');
        return respond(ok);
      }
      if (r.target == "/wide.png") {
        // A valid header that claims 20000 x 20000 pixels.
        std::string header = png_.substr(0, 24);
        // A PNG header holds width and height as four bytes each, highest first, from byte 16 on:
        // 0x4E20 is 20000. The body stays as small as the good picture, so the byte limit cannot
        // be what refuses it.
        const unsigned char size[8] = {0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20};
        header.replace(16, 8, reinterpret_cast<const char*>(size), 8);
        ok.body = header + png_.substr(24);
        return respond(ok);
      }
      ok.body = png_;
      respond(ok);
    });
    std::string error;
    ASSERT_TRUE(server_.Start(&error)) << error;
    base_ = "http://127.0.0.1:" + std::to_string(server_.Port());
    ImageDownloaderOptions o;
    o.maxBytes = 2048;
    o.maxEntries = 2;
    o.timeout = std::chrono::milliseconds(300);
    // The downloader keeps using this dispatcher until Shutdown, so it must live that long.
    ImageDownloader::Configure(o, &dispatcher_);
  }
  void TearDown() override {
    // The order matters: the downloader stops first, then the held requests are answered so that
    // none is left open, and the server stops last.
    ImageDownloader::Shutdown();
    {
      std::lock_guard lock(mutex_);
      for (auto& respond : slow_) respond(net::HttpResponse::Text(200, ""));
    }
    server_.Stop();
  }
  // "ok", "fail", or "none" when no callback ran.
  std::string Get(const std::string& path, bool force = false) {
    // A success callback without a picture is reported as "null", so it cannot pass for "ok".
    std::string outcome = "none";
    ImageDownloader::GetPic(base_ + path, [&](engine::SpritePtr s) { outcome = s ? "ok" : "null"; },
                            [&] { outcome = "fail"; }, force);
    engine::testing::PumpUntil(dispatcher_, [&] { return outcome != "none"; });
    return outcome;
  }

  engine::Dispatcher dispatcher_;
  net::HttpServer server_;
  std::string base_, png_;
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  std::vector<net::HttpServer::Responder> slow_;
};

TEST_F(ImageDownloaderTest, RefusesWhatIsNotAPictureWithinItsLimits) {
  // The good picture must fit the byte limit, or every case would fail for its size alone.
  ASSERT_LT(png_.size(), 2048u);
  EXPECT_EQ(Get("/ok.png"), "ok");
  for (const char* bad : {"/missing.png", "/text.png", "/huge.png", "/wide.png", "/slow.png"}) {
    EXPECT_EQ(Get(bad), "fail") << bad;
  }
  // A refused answer leaves nothing in the cache.
  EXPECT_FALSE(ImageDownloader::GetPicCached(base_ + "/text.png"));
  for (const char* url : {"", "ftp://127.0.0.1/a.png", "file:///etc/passwd", "http://a b/c.png"}) {
    bool failed = false;
    // Addresses that are empty, malformed or of another scheme are refused inside the call, so no
    // pumping is needed.
    ImageDownloader::GetPic(url, [](engine::SpritePtr) { FAIL(); }, [&] { failed = true; });
    EXPECT_TRUE(failed) << url << " fails at once";
  }
}

TEST_F(ImageDownloaderTest, OneDownloadPerAddressAndABoundedCache) {
  int answers = 0;
  // All three ask before anything is pumped, so they join the one download and each still gets its
  // own callback.
  for (int i = 0; i < 3; ++i) ImageDownloader::GetPic(base_ + "/a.png", [&](engine::SpritePtr) { ++answers; }, {});
  ASSERT_TRUE(engine::testing::PumpUntil(dispatcher_, [&] { return answers == 3; }));
  EXPECT_EQ(ImageDownloader::Downloads(), 1u);
  engine::SpritePtr a = ImageDownloader::GetPicCached(base_ + "/a.png");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->width(), 64);
  EXPECT_EQ(Get("/a.png"), "ok");
  EXPECT_EQ(ImageDownloader::Downloads(), 1u) << "the second ask is answered from the cache";
  EXPECT_EQ(Get("/a.png", true), "ok");
  EXPECT_EQ(ImageDownloader::Downloads(), 2u) << "forced: fetched again";

  EXPECT_EQ(Get("/b.png"), "ok");
  // GetPicCached counts as a use. The cache holds two pictures, a and b; touching a makes b the
  // oldest, so c pushes out b.
  ImageDownloader::GetPicCached(base_ + "/a.png");  // used last: b goes first
  EXPECT_EQ(Get("/c.png"), "ok");
  EXPECT_EQ(ImageDownloader::CachedCount(), 2u);
  EXPECT_TRUE(ImageDownloader::GetPicCached(base_ + "/a.png"));
  EXPECT_FALSE(ImageDownloader::GetPicCached(base_ + "/b.png"));
}

}  // namespace
}  // namespace truco
