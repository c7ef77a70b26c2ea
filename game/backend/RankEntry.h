#pragma once
// One line of a weekly board, with the state of its avatar pre-fetch: the
// photo download and the "customAvatar" lookup, each done when it has ended
// whichever way. Held by shared pointer so the fetches' answers find it.

#include <functional>
#include <memory>
#include <string>

namespace truco {

class RankEntry : public std::enable_shared_from_this<RankEntry> {
 public:
  // Downloads an image by address and calls done(ok) on the main thread. The
  // avatar image cache sets it; unset, no download is made and the photo
  // counts as fetched (failed).
  using ImageFetcher = std::function<void(const std::string& url, std::function<void(bool)> done)>;
  static inline ImageFetcher imageFetcher;

  std::string DisplayName;
  std::string BackendId;
  int Position = 0;
  std::string AvatarUrl;
  int StatValue = 0;
  bool AvatarCachedUrl = false;
  bool AvatarCachedCustom = false;

  bool IsAvatarCached() const { return AvatarCachedUrl && AvatarCachedCustom; }
  void PreCacheAvatar();
};

}  // namespace truco
