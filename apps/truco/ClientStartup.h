#pragma once
// What every mode of the client holds for the whole run, opened before its
// engine and closed after it: the log file in the user's state directory and
// the sound output (the device, or the silent output when headless or when
// the machine has none) at the player's stored volume and switch
// (SoundSettings).
// Main thread only.

#include <cstdint>
#include <string>

namespace truco {

struct ClientStartupOptions {
  std::string logPath;  // empty: the log goes to stderr only
  bool headless = true;  // the silent output, never a device; nobody to ask questions
};

class ClientStartup {
 public:
  // A log about to grow past this is moved to PATH.1 (truco.1.log) and a new one
  // begins, at start or while the client runs: two files at most.
  static constexpr std::uintmax_t kMaxLogBytes = 4u << 20;

  explicit ClientStartup(const ClientStartupOptions& options);
  ~ClientStartup();
  ClientStartup(const ClientStartup&) = delete;
  ClientStartup& operator=(const ClientStartup&) = delete;

  // The client's log file: $XDG_STATE_HOME/truco/truco.log (else
  // ~/.local/state/truco/truco.log); beside the store when a data directory is
  // named (--data-dir, TRUCO_DATA_DIR), so clients apart keep their logs apart.
  static std::string DefaultLogPath();
  // Appends the engine's debug log to `path`. False, with a line on stderr,
  // when the file cannot be opened; the client runs on without it.
  static bool OpenLog(const std::string& path);

 private:
  // A store found damaged is said on stderr instead of asked about.
  static void TellDamageUnattended();
};

}  // namespace truco
