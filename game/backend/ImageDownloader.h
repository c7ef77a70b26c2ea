#pragma once
// Pictures by address (players' photos), decoded into sprites and kept in a
// bounded cache. Only http and https addresses are fetched; an answer larger
// than maxBytes, slower than the timeout, not a PNG or JPEG, or declaring
// more than maxPixels is refused before it is decoded. One download per
// address is in flight: later asks for it wait for the same answer. The
// cache keeps the maxEntries pictures used last. Every ask ends in exactly
// one of its callbacks, so a caller can always fall back to the avatar.
// Main thread only.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "platform/engine/ui/Sprite.h"

namespace engine {
class Dispatcher;
}

namespace truco {

struct ImageDownloaderOptions {
  std::size_t maxBytes = 1 << 20;
  std::size_t maxPixels = 1024 * 1024;
  int maxSide = 2048;
  std::chrono::milliseconds timeout{8000};
  std::size_t maxEntries = 64;
};

class ImageDownloader {
 public:
  static constexpr const char* Tag = "ImageDownloader";
  using OnPicture = std::function<void(engine::SpritePtr)>;

  // Set-up before the first ask (the engine's dispatcher when absent).
  static void Configure(ImageDownloaderOptions options, engine::Dispatcher* dispatcher = nullptr);
  // Drops the cache and the connection; answers still on their way are lost.
  static void Shutdown();

  static void GetPic(const std::string& url, OnPicture onsucceed, std::function<void()> onfail,
                     bool forceFetch = false);
  static engine::SpritePtr GetPicCached(const std::string& url);

  // Empty when `url` may be fetched, else why not.
  static std::string CheckUrl(const std::string& url);
  // The picture of PNG or JPEG bytes, or null with *error set.
  static engine::SpritePtr Decode(const std::string& bytes, const std::string& name,
                                  const ImageDownloaderOptions& limits, std::string* error);
  static std::size_t CachedCount();
  static std::size_t Downloads();  // started since the set-up
};

}  // namespace truco
