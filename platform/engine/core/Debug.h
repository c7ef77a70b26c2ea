#pragma once
// The engine's debug log: free-form lines with a level, written through
// spdlog to stderr and to a log file, each with its time (UTC), its level and
// the program's component tag. Sinks let tests and tools watch the lines
// as written by the caller (truco-sim counts error lines as faults). Thread-safe.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogSeverity { Verbose = 0, Info = 1, Warning = 2, Error = 3 };

class Debug {
 public:
  using Sink = std::function<void(LogSeverity, std::string_view)>;

  static void Log(std::string_view line);
  static void LogWarning(std::string_view line);
  static void LogError(std::string_view line);
  static void Write(LogSeverity severity, std::string_view line);

  // Lines below the threshold are not written to stderr or the file; sinks
  // still see every line.
  static void SetThreshold(LogSeverity severity);
  static void SetStderrEnabled(bool enabled);
  // Opens (appends to) the log file; an empty path closes it. With maxBytes,
  // a file that would grow past it is moved to PATH.1 (PATH.2 ... up to
  // `backups`) and a new one begins, while the program runs.
  static bool OpenFile(const std::string& path, std::size_t maxBytes = 0, std::size_t backups = 1);
  // The tag of every line written to stderr and the file ("truco-server").
  static void SetComponent(std::string_view component);

  // Sinks are called on the thread that writes the line, so several threads
  // may be inside one sink at once. Returns an id for RemoveSink.
  static int AddSink(Sink sink);
  // Returns once no thread is inside the sink any more, so whatever it
  // captured may go right after. Never called from inside that sink.
  static void RemoveSink(int id);

  static std::uint64_t ErrorCount();
  static void ResetErrorCount();
};

// Watches the log for its own lifetime; handy in tests. Lines written by
// any thread (a server's, an I/O thread's) are kept, in the order they came.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  bool Contains(std::string_view text) const;
  size_t Count(std::string_view text) const;
  // A copy: other threads may add lines meanwhile.
  std::vector<std::string> Lines() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  int id_;
};

}  // namespace engine
