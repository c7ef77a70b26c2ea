#pragma once
// The account's part of the menu: the player's name, level, photo or avatar,
// coins and experience as the store holds them after a sign-in, and for a
// guest the button that opens the link panel. The photo comes through the
// image downloader and falls back to the avatar when it cannot be had.
// Main thread only.

#include <functional>

namespace truco {

class ProfileBlock {
 public:
  // Paths on the menu.
  static constexpr const char* kProfile = "MenuCanvas/Profile";
  static constexpr const char* kLinkButton = "MenuCanvas/Profile/LinkAccount";

  static void Refresh();
  // Fetches the account's photo and shows it in place of the avatar from
  // now on (the avatar stays until, and unless, the photo arrives).
  static void SetupAvatar();
  // Run at the end of every refresh (the menu's profile panel follows it).
  static inline std::function<void()> refreshed;
  static void Reset();
};

}  // namespace truco
