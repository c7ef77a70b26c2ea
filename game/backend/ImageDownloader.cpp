/*
 * Downloads PNG and JPEG pictures over HTTP and hands them out as sprites, keeping recent ones in
 * memory. GetPic checks the address, tries the cache, then joins a running download of the same
 * address or starts one. The answer passes through Decode, which enforces the size limits, and
 * Finish stores the sprite and tells everyone waiting. All of this shares one State, whose network
 * part is built on the first download and torn down by Shutdown.
 */
#include "game/backend/ImageDownloader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "game/util/Logg.h"
#include "platform/engine/core/Engine.h"
#include "platform/net/HttpClient.h"
#include "platform/net/IoThread.h"

namespace truco {
namespace {

struct Waiter {
  ImageDownloader::OnPicture onsucceed;
  std::function<void()> onfail;
};

// lru owns the cached sprites and index finds them by address, so the two must change together.
// List iterators survive moves and the removal of other entries, which lets index store them.
// inFlight holds, for each address being fetched, those waiting for it.
struct State {
  ImageDownloaderOptions options;
  engine::Dispatcher* dispatcher = nullptr;
  std::unique_ptr<net::IoThread> io;
  std::unique_ptr<net::HttpClient> http;
  // Least recently used first.
  std::list<std::pair<std::string, engine::SpritePtr>> lru;
  std::unordered_map<std::string, std::list<std::pair<std::string, engine::SpritePtr>>::iterator> index;
  std::map<std::string, std::vector<Waiter>> inFlight;
  std::size_t downloads = 0;
};

State& S() {
  static State state;
  return state;
}

// Reads a big-endian number: bytes 00 00 02 80 give 640. The first byte is widened before the
// shift because a high bit moved by 24 would not fit an int.
std::uint32_t Be32(const unsigned char* p) { return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// Width and height from the header alone, so a picture too large is refused
// before anything is allocated for it.
bool HeaderSize(const std::string& bytes, int* w, int* h, std::string* kind) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  // PNG puts the IHDR chunk straight after its 8-byte signature, with width at offset 16 and
  // height at 20, so 24 bytes suffice. Sizes are capped at 2^30 to stay positive as int.
  if (n >= 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && bytes.compare(12, 4, "IHDR") == 0) {
    *w = int(std::min<std::uint32_t>(Be32(b + 16), 1u << 30));
    *h = int(std::min<std::uint32_t>(Be32(b + 20), 1u << 30));
    *kind = "png";
    return true;
  }
  if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
    std::size_t i = 2;
    while (i + 9 < n) {
      if (b[i] != 0xFF) return false;
      const unsigned char marker = b[i + 1];
      const std::size_t length = (std::size_t(b[i + 2]) << 8) | b[i + 3];
      // Markers C0 to CF start a frame and carry the size, except C4, C8 and CC, which share the
      // range but are other segments. Height comes before width.
      const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) {
        *h = (b[i + 5] << 8) | b[i + 6];
        *w = (b[i + 7] << 8) | b[i + 8];
        *kind = "jpeg";
        return true;
      }
      if (length < 2) return false;
      // The length counts its own two bytes but not the marker, so a segment of length 16 moves i
      // by 18. A length below 2 is malformed and ends the search above.
      i += 2 + length;
    }
  }
  return false;
}

void Remember(const std::string& url, engine::SpritePtr sprite) {
  State& s = S();
  // An older picture of this address is removed first, so that lru and index hold one entry per
  // address.
  if (auto it = s.index.find(url); it != s.index.end()) {
    s.lru.erase(it->second);
    s.index.erase(it);
  }
  s.lru.emplace_back(url, std::move(sprite));
  s.index[url] = std::prev(s.lru.end());
  while (s.lru.size() > s.options.maxEntries) {
    // The index entry goes first because its key is read from the list node about to be removed.
    // With maxEntries 2, adding c after a and b drops a.
    s.index.erase(s.lru.front().first);
    s.lru.pop_front();
  }
}

void Finish(const std::string& url, engine::SpritePtr sprite) {
  State& s = S();
  auto it = s.inFlight.find(url);
  if (it == s.inFlight.end()) return;
  // The waiters are taken out and the entry erased before callbacks run, so a callback may call
  // GetPic for the same address without disturbing this loop. The sprite is cached first, so such
  // a call can find it.
  std::vector<Waiter> waiters = std::move(it->second);
  s.inFlight.erase(it);
  if (sprite) Remember(url, sprite);
  for (Waiter& w : waiters) {
    if (sprite) {
      if (w.onsucceed) w.onsucceed(sprite);
    } else if (w.onfail) {
      w.onfail();
    }
  }
}

// Builds the network part on first need and returns null when there is neither a configured
// dispatcher nor a running engine. Timeout and size limit are copied in here, so later option
// changes need the Shutdown that Configure does first.
net::HttpClient* Client() {
  State& s = S();
  if (s.http) return s.http.get();
  engine::Dispatcher* dispatcher = s.dispatcher;
  if (!dispatcher && engine::Engine::HasCurrent()) dispatcher = &engine::Engine::Current().dispatcher();
  if (!dispatcher) return nullptr;
  s.io = std::make_unique<net::IoThread>(1);
  s.io->Start();
  net::HttpClientOptions options;
  options.timeout = s.options.timeout;
  options.maxResponseBytes = s.options.maxBytes;
  s.http = std::make_unique<net::HttpClient>(*s.io, dispatcher, options);
  return s.http.get();
}

}  // namespace

void ImageDownloader::Configure(ImageDownloaderOptions options, engine::Dispatcher* dispatcher) {
  Shutdown();
  S().options = options;
  S().dispatcher = dispatcher;
}

void ImageDownloader::Shutdown() {
  State& s = S();
  // The HTTP client uses the I/O thread and must go before it. Waiters still listed are dropped
  // without a callback; options and dispatcher stay, so a later GetPic can start afresh.
  s.http.reset();
  if (s.io) s.io->Stop();
  s.io.reset();
  s.lru.clear();
  s.index.clear();
  s.inFlight.clear();
  s.downloads = 0;
}

std::size_t ImageDownloader::CachedCount() { return S().lru.size(); }
std::size_t ImageDownloader::Downloads() { return S().downloads; }

// Returns the reason for refusal, or empty text when the address is acceptable.
std::string ImageDownloader::CheckUrl(const std::string& url) {
  if (url.empty()) return "url null or empty";
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return "not an http(s) address";
  if (url.size() > 2048) return "address too long";
  for (char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return "address holds blanks or control characters";
  return {};
}

engine::SpritePtr ImageDownloader::Decode(const std::string& bytes, const std::string& name,
                                          const ImageDownloaderOptions& limits, std::string* error) {
  int w = 0, h = 0;
  std::string kind;
  if (!HeaderSize(bytes, &w, &h, &kind)) {
    if (error) *error = "not a PNG or JPEG picture";
    return nullptr;
  }
  // Each side is checked before the product, and the product is taken in size_t, so a 4000 by 3000
  // picture is compared as 12000000 pixels.
  if (w <= 0 || h <= 0 || w > limits.maxSide || h > limits.maxSide ||
      std::size_t(w) * std::size_t(h) > limits.maxPixels) {
    if (error) *error = "picture too large: " + std::to_string(w) + "x" + std::to_string(h);
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  // The memory is not copied, which is fine as decoding ends before bytes can go away. The 1 makes
  // SDL_image close rw, also on failure.
  SDL_Surface* loaded = rw ? IMG_LoadTyped_RW(rw, 1, kind == "png" ? "PNG" : "JPG") : nullptr;
  if (!loaded) {
    if (error) *error = std::string("cannot decode: ") + IMG_GetError();
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(loaded);
  // The limits were tested on the header's size, so a decoded picture of another size is refused.
  if (!rgba || rgba->w != w || rgba->h != h) {
    if (rgba) SDL_FreeSurface(rgba);
    if (error) *error = "cannot decode the picture";
    return nullptr;
  }
  auto sprite = std::make_shared<engine::Sprite>(name, w, h);
  SDL_LockSurface(rgba);
  for (int y = 0; y < h; ++y) {
    // Rows are pitch bytes apart, which may be more than w * 4, so they are copied one by one.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch);
    std::copy(row, row + w, sprite->pixels().begin() + std::size_t(y) * w);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return sprite;
}

engine::SpritePtr ImageDownloader::GetPicCached(const std::string& url) {
  State& s = S();
  auto it = s.index.find(url);
  if (it == s.index.end()) return nullptr;
  // Used now: the last to go.
  s.lru.splice(s.lru.end(), s.lru, it->second);
  return it->second->second;
}

void ImageDownloader::GetPic(const std::string& url, OnPicture onsucceed, std::function<void()> onfail,
                             bool forceFetch) {
  if (std::string why = CheckUrl(url); !why.empty()) {
    Logg::LogWarn(Tag, "GettingPic failed " + why);
    if (onfail) onfail();
    return;
  }
  if (!forceFetch) {
    if (engine::SpritePtr kept = GetPicCached(url)) {
      Logg::Log(Tag, "cached pic url=" + url, LogLevel::Verbose);
      if (onsucceed) onsucceed(kept);
      return;
    }
  }
  State& s = S();
  auto [slot, first] = s.inFlight.try_emplace(url);
  // The waiter is registered before Client() is tried, because Finish reaches callers only through
  // inFlight. forceFetch passes over the cache but still joins a download already running.
  slot->second.push_back({std::move(onsucceed), std::move(onfail)});
  if (!first) return;  // the download under way answers this ask too
  net::HttpClient* http = Client();
  if (!http) {
    Finish(url, nullptr);
    return;
  }
  Logg::LogInfo(Tag, "fetching pic url=" + url);
  ++s.downloads;
  net::HttpClientRequest request;
  request.url = url;
  http->Send(std::move(request), [url](const net::HttpClientResult& result) {
    if (!result.transportOk || result.status != 200) {
      Logg::LogWarn(Tag, "GettingPic failed url=" + url + " status=" + std::to_string(result.status) + " " + result.error);
      Finish(url, nullptr);
      return;
    }
    std::string error;
    engine::SpritePtr sprite = Decode(result.body, "photo:" + url, S().options, &error);
    if (!sprite) Logg::LogWarn(Tag, "GettingPic refused url=" + url + " " + error);
    Finish(url, sprite);
  });
}

}  // namespace truco
