/*
 * Answers the game's questions about the machine from environment variables, uname and a small
 * file in the data directory, and passes addresses to the desktop. The identifier is read or made
 * on first use and then served from memory. OpenUrl checks the address before any route is chosen,
 * so an installed opener, the headless log and xdg-open all receive addresses that passed the same
 * tests.
 */
#include "platform/engine/device/Device.h"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "platform/engine/core/Debug.h"
#include "platform/engine/store/DataDirectory.h"

extern char** environ;

namespace engine {
namespace {

std::function<void(const std::string&)>& Opener() {
  static std::function<void(const std::string&)> opener;
  return opener;
}

bool IsHex(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::string Device::UniqueIdentifier() {
  static std::string cached;
  if (!cached.empty()) return cached;
  std::string path = DataDirectory::Path() + "/device-id";
  std::ifstream in(path);
  std::string id;
  // Anything but 32 hex digits in the file is treated as absent, and a new identifier replaces it.
  if (in >> id && IsHex(id)) return cached = id;
  std::random_device entropy;
  std::ostringstream out;
  // Four 32-bit values of eight padded hex digits make the 32 characters IsHex expects; part has
  // room for eight and the terminator.
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", unsigned(entropy()));
    out << part;
  }
  id = out.str();
  // If the write fails, the new identifier still holds for this process through cached, but the
  // next run makes another.
  std::ofstream(path, std::ios::trunc) << id << "\n";
  return cached = id;
}

std::string Device::SystemLanguageName() {
  static const std::map<std::string, std::string> names{
      {"pt", "Portuguese"}, {"en", "English"}, {"es", "Spanish"}, {"fr", "French"},
      {"de", "German"},     {"it", "Italian"}, {"ja", "Japanese"}, {"zh", "Chinese"},
      {"ru", "Russian"},    {"ko", "Korean"},  {"nl", "Dutch"}};
  // The first variable that is set and not empty is considered first, so the game's own setting
  // outranks the locale.
  for (const char* var : {"TRUCO_LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (!value || !*value) continue;
    std::string v = value;
    if (var[0] == 'T') return v;  // already a language name
    // A locale such as "pt_BR.UTF-8" is cut to "pt" and found as Portuguese.
    std::string code = v.substr(0, 2);
    for (auto& c : code) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (auto it = names.find(code); it != names.end()) return it->second;
    // C and POSIX name no language, so the search goes on: LC_ALL=C with LANG=es_ES gives Spanish.
    // An unlisted language stops it and falls back to English.
    if (v != "C" && v != "POSIX") break;
  }
  return "English";
}

std::string Device::Model() {
  utsname u{};
  if (uname(&u) != 0) return "desktop";
  return std::string(u.sysname) + " " + u.machine;
}

void Device::SetUrlOpener(std::function<void(const std::string&)> opener) { Opener() = std::move(opener); }

bool Device::OpenUrl(const std::string& url) {
  auto starts = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
  if (!(starts("https://") || starts("http://") || starts("mailto:"))) {
    Debug::LogWarning("OpenUrl refused: not a web or mail address");
    return false;
  }
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20) {
      Debug::LogWarning("OpenUrl refused: control characters in the address");
      return false;
    }
  if (Opener()) {
    Opener()(url);
    return true;
  }
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    Debug::Log("OpenUrl (no display) " + url);
    return true;
  }
  // One argument, no shell: the address cannot become a command.
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  // Looks xdg-open up in PATH and returns an error number on failure. Success means the process
  // started, not that a page was shown.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
    Debug::LogWarning("OpenUrl: xdg-open is not available");
    return false;
  }
  return true;  // the opener runs on its own; its exit is reaped by the system later
}

}  // namespace engine
