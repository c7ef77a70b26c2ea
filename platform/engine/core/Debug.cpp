/*
 * Sends each line two ways: through one spdlog logger to stderr and the file, subject to the
 * threshold, and to the registered sinks at any severity. One shared LogState holds the settings,
 * guarded by its mutex apart from the atomic error count, and a change of output or tag rebuilds
 * the logger from it. Sinks run outside the lock under a call count of their own, which RemoveSink
 * waits on. LogCapture builds on this with a sink that stores lines under its own mutex.
 */
#include "platform/engine/core/Debug.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {
namespace {

// A sink and the number of threads inside it now.
struct SinkEntry {
  Debug::Sink sink;
  int calls = 0;
};

struct LogState {
  std::mutex mutex;
  std::condition_variable sinkLeft;  // a call of a sink has returned
  LogSeverity threshold = LogSeverity::Info;
  bool toStderr = true;
  std::string component = "truco";
  std::shared_ptr<spdlog::sinks::sink> stderrSink;
  std::shared_ptr<spdlog::sinks::sink> fileSink;
  std::shared_ptr<spdlog::logger> logger;
  // Entries are shared, so a sink's function stays alive for a thread still calling it after its
  // map entry is erased.
  std::map<int, std::shared_ptr<SinkEntry>> sinks;
  int nextSink = 1;
  std::atomic<std::uint64_t> errors{0};
};

// Lines carry UTC times, so a server's log reads the same in every zone.
void Rebuild(LogState& state) {
  std::vector<spdlog::sink_ptr> sinks;
  if (state.toStderr) sinks.push_back(state.stderrSink);
  if (state.fileSink) sinks.push_back(state.fileSink);
  // The name and the sinks go in at construction, hence a new logger for each change. With stderr
  // off and no file the list is empty and nothing is written.
  state.logger = std::make_shared<spdlog::logger>(state.component, sinks.begin(), sinks.end());
  state.logger->set_level(spdlog::level::trace);  // the threshold is ours
  state.logger->set_pattern("%Y-%m-%dT%H:%M:%S.%eZ %l [%n] %v", spdlog::pattern_time_type::utc);
  state.logger->flush_on(spdlog::level::trace);  // a crash keeps every line written
}

LogState& State() {
  // Initialising a function-local static is thread-safe, so several threads may log first at once.
  static LogState* state = [] {  // never destroyed: logging may run during exit
    auto* s = new LogState;
    s->stderrSink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    Rebuild(*s);
    return s;
  }();
  return *state;
}

spdlog::level::level_enum Level(LogSeverity severity) {
  switch (severity) {
    case LogSeverity::Verbose: return spdlog::level::debug;
    case LogSeverity::Info: return spdlog::level::info;
    case LogSeverity::Warning: return spdlog::level::warn;
    case LogSeverity::Error: return spdlog::level::err;
  }
  // Reached only by a value outside the enum.
  return spdlog::level::info;
}

}  // namespace

void Debug::Log(std::string_view line) { Write(LogSeverity::Info, line); }
void Debug::LogWarning(std::string_view line) { Write(LogSeverity::Warning, line); }
void Debug::LogError(std::string_view line) { Write(LogSeverity::Error, line); }

void Debug::Write(LogSeverity severity, std::string_view line) {
  auto& state = State();
  if (severity == LogSeverity::Error) state.errors++;
  std::vector<std::shared_ptr<SinkEntry>> sinks;
  {
    std::lock_guard lock(state.mutex);
    if (severity >= state.threshold) state.logger->log(Level(severity), spdlog::string_view_t(line.data(), line.size()));
    if (state.sinks.empty()) return;
    for (auto& [id, entry] : state.sinks) {
      // Raised under the lock that RemoveSink erases under, so a removal either sees this call and
      // waits for it, or takes the sink out before it is copied.
      ++entry->calls;
      sinks.push_back(entry);
    }
  }
  // Called without the lock (a sink may log), but counted, so RemoveSink
  // can wait for these calls before the sink's owner goes.
  for (auto& entry : sinks) {
    entry->sink(severity, line);
    std::lock_guard lock(state.mutex);
    --entry->calls;
  }
  // One wake after the loop serves all the sinks called; a waiter whose own count is not yet zero
  // goes back to sleep.
  state.sinkLeft.notify_all();
}

void Debug::SetThreshold(LogSeverity severity) {
  std::lock_guard lock(State().mutex);
  State().threshold = severity;
}

void Debug::SetStderrEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().toStderr = enabled;
  Rebuild(State());
}

void Debug::SetComponent(std::string_view component) {
  std::lock_guard lock(State().mutex);
  State().component = std::string(component);
  Rebuild(State());
}

bool Debug::OpenFile(const std::string& path, std::size_t maxBytes, std::size_t backups) {
  std::lock_guard lock(State().mutex);
  // Dropped before the new file is tried, so a failed open leaves logging without a file, not with
  // the old one.
  State().fileSink.reset();
  bool opened = true;
  if (!path.empty()) {
    try {
      // A maxBytes of 0 means one file that just grows. Otherwise at least one backup is kept, so
      // backups = 0 acts as 1.
      if (maxBytes > 0)
        State().fileSink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, maxBytes, std::max<std::size_t>(backups, 1));
      else
        State().fileSink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path);
    } catch (const spdlog::spdlog_ex&) {
      opened = false;
    }
  }
  Rebuild(State());
  return opened;
}

int Debug::AddSink(Sink sink) {
  std::lock_guard lock(State().mutex);
  int id = State().nextSink++;
  auto entry = std::make_shared<SinkEntry>();
  entry->sink = std::move(sink);
  State().sinks.emplace(id, std::move(entry));
  return id;
}

void Debug::RemoveSink(int id) {
  auto& state = State();
  std::unique_lock lock(state.mutex);
  auto it = state.sinks.find(id);
  if (it == state.sinks.end()) return;
  // This copy keeps the entry alive past the erase, because the wait below reads its count.
  std::shared_ptr<SinkEntry> entry = it->second;
  // Erased before the wait, so no new call can begin and the count can only fall.
  state.sinks.erase(it);
  state.sinkLeft.wait(lock, [&] { return entry->calls == 0; });
}

std::uint64_t Debug::ErrorCount() { return State().errors.load(); }
void Debug::ResetErrorCount() { State().errors = 0; }

// Lines may arrive as soon as AddSink returns or even before; id_ is declared last, so mutex_ and
// lines_ already exist by then.
LogCapture::LogCapture()
    : id_(Debug::AddSink([this](LogSeverity, std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
      })) {}

// The removal waits for calls in progress, so none of them touches the members after they are
// gone.
LogCapture::~LogCapture() { Debug::RemoveSink(id_); }

std::vector<std::string> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

size_t LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  // Counts lines, not occurrences: a line holding the text twice adds one.
  for (const auto& line : lines_)
    if (line.find(text) != std::string::npos) n++;
  return n;
}

}  // namespace engine
