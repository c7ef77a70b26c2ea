#pragma once
// What the game asks of the device: a unique identifier kept across runs, the
// system language, whether the configured services answer, opening a web or
// mail address, and the device model. Opening an address never goes through a
// shell: only http, https and mailto addresses are handed to the desktop's
// opener, as one argument.

#include <atomic>
#include <functional>
#include <string>

namespace engine {

class Device {
 public:
  // Generated once (128 random bits, hex) and kept in the user's data directory.
  static std::string UniqueIdentifier();
  // English name of the system language ("Portuguese", "English", ...), from
  // TRUCO_LANGUAGE, LC_ALL, LC_MESSAGES or LANG; "English" when unknown.
  static std::string SystemLanguageName();
  static std::string Model();

  // Set by whoever probes the services (the menu's periodic check).
  static bool InternetReachable() { return reachable_.load(); }
  static void SetInternetReachable(bool reachable) { reachable_ = reachable; }

  // False for anything but an http(s) or mailto address. Headless runs (no
  // DISPLAY) only log the address.
  static bool OpenUrl(const std::string& url);
  // Tests and headless tools see the addresses instead of a browser opening.
  static void SetUrlOpener(std::function<void(const std::string&)> opener);

 private:
  inline static std::atomic<bool> reachable_{false};
};

}  // namespace engine
