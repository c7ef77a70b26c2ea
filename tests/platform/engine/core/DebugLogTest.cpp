/*
 * Covers the process-wide log: the format of a line, the severity threshold, rotation by file
 * size, and captures that collect lines while several threads write. The file, threshold,
 * component name and stderr switch are global, so the fixture puts them back after each test. The
 * file tests write through Debug, let go of the file, and then read it from disk.
 */
#include "platform/engine/core/Debug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives an empty string when the file can't be opened, so a missing log fails the comparison in
// the test.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives a test an empty directory and keeps its lines off stderr. The destructor undoes the
// settings a test may have changed, since they outlive the test object and would otherwise affect
// the next one.
class DebugLogTest : public ::testing::Test {
 protected:
  DebugLogTest() {
    const char* base = std::getenv("TRUCO_TEST_TMP");
    dir = fs::path(base ? base : fs::temp_directory_path().string()) / "debug-log";
    // Files left by an earlier run would count in this one: an old rotating.2.log would fail the
    // rotation test.
    fs::remove_all(dir);
    fs::create_directories(dir);
    Debug::SetStderrEnabled(false);
  }
  ~DebugLogTest() override {
    Debug::OpenFile("");
    Debug::SetStderrEnabled(true);
    Debug::SetComponent("truco");
    Debug::SetThreshold(LogSeverity::Info);
  }
  fs::path dir;
};

TEST_F(DebugLogTest, EveryLineHasItsTimeLevelAndComponent) {
  const auto path = dir / "tagged.log";
  ASSERT_TRUE(Debug::OpenFile(path.string()));
  Debug::SetComponent("truco-server");
  Debug::SetThreshold(LogSeverity::Verbose);
  Debug::Write(LogSeverity::Verbose, "backend request method=GET");
  Debug::Log("started port=1");
  Debug::LogWarning("no secret");
  Debug::LogError("commit failed");
  Debug::SetThreshold(LogSeverity::Warning);
  Debug::Log("below the threshold");
  Debug::OpenFile("");
  // A UTC time with milliseconds, the level, the component in brackets, then the text. Verbose
  // lines carry the word debug.
  const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (debug|info|warning|error) \[truco-server\] .+)");
  std::istringstream lines(ReadAll(path));
  std::vector<std::string> levels;
  for (std::string text; std::getline(lines, text);) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, line)) << text;
    levels.push_back(m[1]);
  }
  // Five lines were logged after the file was opened, but the Info line written under the Warning
  // threshold must not be in it.
  EXPECT_EQ(levels, (std::vector<std::string>{"debug", "info", "warning", "error"}));
}

TEST_F(DebugLogTest, AFileRotatesBySizeWhileTheProgramRuns) {
  const auto path = dir / "rotating.log";
  ASSERT_TRUE(Debug::OpenFile(path.string(), 4096, 1));
  // A message has at least 46 characters, so 200 of them come to 9200 bytes even without the time
  // and level. That is more than two files of 4096 bytes, so the log must rotate at least twice
  // and a second backup would show up if it were kept.
  for (int i = 0; i < 200; ++i) Debug::Log("line " + std::to_string(i) + std::string(40, '.'));
  Debug::OpenFile("");
  EXPECT_LE(fs::file_size(path), 4096u);
  EXPECT_LE(fs::file_size(dir / "rotating.1.log"), 4096u);
  EXPECT_FALSE(fs::exists(dir / "rotating.2.log")) << "one backup is kept";
  EXPECT_NE(ReadAll(path).find("line 199"), std::string::npos);
}

TEST_F(DebugLogTest, AnUnwritableFileIsReported) {
  // The trailing slash makes the path name a directory, so it can't be opened as a file even if
  // the parent directories were created.
  EXPECT_FALSE(Debug::OpenFile((dir / "missing" / "deeper" / "x.log").string() + "/"));
}

// Servers and I/O threads log while a test's capture watches: every line
// lands once, and a capture may go while other threads go on logging.
TEST_F(DebugLogTest, CapturesTakeLinesFromManyThreadsAndMayGoWhileTheyLog) {
  constexpr int kThreads = 6, kLines = 4000;
  {
    LogCapture capture;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
      writers.emplace_back([t] {
        for (int i = 0; i < kLines; ++i) Debug::Log("writer " + std::to_string(t));
      });
    for (std::thread& w : writers) w.join();
    // 6 * 4000 = 24000 lines, so one lost or doubled line changes the total. The counts per writer
    // then show that no line was mixed up with another thread's.
    EXPECT_EQ(capture.Lines().size(), std::size_t(kThreads * kLines));
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(capture.Count("writer " + std::to_string(t)), std::size_t(kLines));
  }

  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([&stop] {
      while (!stop) Debug::Log("still logging");
    });
  for (int round = 0; round < 300; ++round) {
    auto capture = std::make_unique<LogCapture>();
    // The writers' progress is unknown, so this thread logs a line of its own that the new capture
    // must have seen.
    Debug::Log("round");
    EXPECT_TRUE(capture->Contains("round"));
    capture.reset();  // the writers may be inside its sink right now
  }
  // Has to be set before the joins, or the writers would loop forever. They hold a reference to
  // the flag, so they must be joined before it goes out of scope.
  stop = true;
  for (std::thread& w : writers) w.join();
}

}  // namespace
}  // namespace engine
