#include "platform/engine/core/Debug.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  LogSeverity threshold = LogSeverity::Info;
  bool toStderr = true;
  std::FILE* file = nullptr;
  std::map<int, Debug::Sink> sinks;
  int nextSink = 1;
  std::atomic<std::uint64_t> errors{0};
};

LogState& State() {
  static LogState* state = new LogState;  // never destroyed: logging may run during exit
  return *state;
}

const char* Prefix(LogSeverity severity) {
  switch (severity) {
    case LogSeverity::Verbose: return "[verbose] ";
    case LogSeverity::Info: return "";
    case LogSeverity::Warning: return "[warning] ";
    case LogSeverity::Error: return "[error] ";
  }
  return "";
}

}  // namespace

void Debug::Log(std::string_view line) { Write(LogSeverity::Info, line); }
void Debug::LogWarning(std::string_view line) { Write(LogSeverity::Warning, line); }
void Debug::LogError(std::string_view line) { Write(LogSeverity::Error, line); }

void Debug::Write(LogSeverity severity, std::string_view line) {
  auto& state = State();
  if (severity == LogSeverity::Error) state.errors++;
  std::map<int, Sink> sinks;
  {
    std::lock_guard lock(state.mutex);
    if (severity >= state.threshold) {
      const char* prefix = Prefix(severity);
      if (state.toStderr) std::fprintf(stderr, "%s%.*s\n", prefix, int(line.size()), line.data());
      if (state.file) {
        std::fprintf(state.file, "%s%.*s\n", prefix, int(line.size()), line.data());
        std::fflush(state.file);
      }
    }
    if (state.sinks.empty()) return;
    sinks = state.sinks;  // call sinks without the lock: a sink may log
  }
  for (auto& [id, sink] : sinks) sink(severity, line);
}

void Debug::SetThreshold(LogSeverity severity) {
  std::lock_guard lock(State().mutex);
  State().threshold = severity;
}

void Debug::SetStderrEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().toStderr = enabled;
}

bool Debug::OpenFile(const std::string& path) {
  std::lock_guard lock(State().mutex);
  if (State().file) std::fclose(State().file);
  State().file = nullptr;
  if (path.empty()) return true;
  State().file = std::fopen(path.c_str(), "a");
  return State().file != nullptr;
}

int Debug::AddSink(Sink sink) {
  std::lock_guard lock(State().mutex);
  int id = State().nextSink++;
  State().sinks.emplace(id, std::move(sink));
  return id;
}

void Debug::RemoveSink(int id) {
  std::lock_guard lock(State().mutex);
  State().sinks.erase(id);
}

std::uint64_t Debug::ErrorCount() { return State().errors.load(); }
void Debug::ResetErrorCount() { State().errors = 0; }

LogCapture::LogCapture()
    : id_(Debug::AddSink([this](LogSeverity, std::string_view line) { lines_.emplace_back(line); })) {}

LogCapture::~LogCapture() { Debug::RemoveSink(id_); }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

size_t LogCapture::Count(std::string_view text) const {
  size_t n = 0;
  for (const auto& line : lines_)
    if (line.find(text) != std::string::npos) n++;
  return n;
}

}  // namespace engine
