/*
 * Checks the tagged logger: which lines pass its level and its muted tags, where its settings come
 * from, and how long its single instance lives. A message goes from a static entry point through
 * the instance's settings to the engine's debug output, where a capture collects the lines. The
 * instance belongs to the running engine, so a test that needs a fresh one starts a new engine.
 * The fixture supplies an empty resource root, from which settings records are read when none were
 * placed by hand.
 */
#include "game/util/Logg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/util/Resources.h"
#include "game/util/ScriptScanner.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"

namespace truco {
namespace {

// Starts from an empty directory each time, since leftover settings files would change what the
// logger does.
std::filesystem::path TestDir(const std::string& name) {
  const char* tmp = std::getenv("TRUCO_TEST_TMP");
  auto dir = std::filesystem::path(tmp ? tmp : "/tmp") / ("logg-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

class LoggTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    Resources::SetRoot(dir_);
  }
  void TearDown() override {
    Resources::SetRoot({});
    std::filesystem::remove_all(dir_);
  }
  void WriteSettings(const std::string& file, const std::string& json) {
    std::filesystem::create_directories(dir_ / "Logg");
    std::ofstream(dir_ / "Logg" / file) << json;
  }
  // Writes one message at every entry point.
  static void LogAllLevels(const char* tag) {
    Logg::LogVerbose(tag, "verbose");
    Logg::LogInfo(tag, "info");
    Logg::LogWarn(tag, "warn");
    Logg::LogError(tag, "error");
    Logg::Log(tag, "plain");
    Logg::Log(tag, "verbose-level", LogLevel::Verbose);
  }

  std::filesystem::path dir_;
};

TEST_F(LoggTest, WithoutSettingsEveryLineIsWrittenPlainOnTheOrdinaryChannel) {
  engine::Engine engine;
  std::vector<engine::LogSeverity> severities;
  // The capture is compared by text, so a second sink records the severities. It writes to a local
  // by reference and must be removed before that goes out of scope.
  const int sink = engine::Debug::AddSink([&](engine::LogSeverity s, std::string_view) { severities.push_back(s); });
  engine::LogCapture log;
  LogAllLevels("FacebookManager");
  // An empty message still produces a line, made of the tag and the space after it.
  Logg::LogInfo("FacebookManager", "");
  engine::Debug::RemoveSink(sink);

  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "FacebookManager verbose", "FacebookManager info", "FacebookManager warn",
                             "FacebookManager error", "FacebookManager plain", "FacebookManager verbose-level",
                             "FacebookManager "}));
  // Even LogError goes out as Info: the level serves for filtering and isn't passed on as the
  // engine's severity.
  for (auto s : severities) EXPECT_EQ(s, engine::LogSeverity::Info);
  EXPECT_FALSE(Logg::instance()->settings.has_value());
}

struct FilterCase {
  const char* settings;
  std::vector<std::string> written;  // messages of LogAllLevels("ReviewAppManager")
};

TEST_F(LoggTest, ThresholdAndMutedTagsFilter) {
  // A level may be given by name or number, 2 being Warn. Under Info the LogVerbose message still
  // appears while the one logged at LogLevel::Verbose doesn't, so LogVerbose counts as Info here,
  // and so does Log without a level. Muted tags match by exact case, which is why
  // "reviewappmanager" mutes nothing.
  const FilterCase cases[] = {
      {R"({"logLevel": "Warn"})", {"warn", "error"}},
      {R"({"logLevel": 2})", {"warn", "error"}},
      {R"({"logLevel": "Info"})", {"verbose", "info", "warn", "error", "plain"}},
      {R"({"logLevel": "Error"})", {"error"}},
      {R"({"logLevel": "Verbose"})", {"verbose", "info", "warn", "error", "plain", "verbose-level"}},
      {R"({"tagsExclude": ["ReviewAppManager"]})", {}},
      {R"({"tagsExclude": ["reviewappmanager", "Other"]})",
       {"verbose", "info", "warn", "error", "plain", "verbose-level"}},
  };
  for (const auto& c : cases) {
    // A new engine for each case brings a new logger, so no settings carry over from the case
    // before.
    engine::Engine engine;
    Logg::instance()->settings = LoggSettings::FromJson(c.settings);
    ASSERT_TRUE(Logg::instance()->settings) << c.settings;
    engine::LogCapture log;
    LogAllLevels("ReviewAppManager");
    std::vector<std::string> expected;
    for (const auto& m : c.written) expected.push_back("ReviewAppManager " + m);
    EXPECT_EQ(log.Lines(), expected) << c.settings;
  }
}

TEST_F(LoggTest, SettingsComeFromTheFirstResourceRecordUnlessPlaced) {
  // The files are written in reverse order to show that the name decides which comes first: a.json
  // wins, with its Error level.
  WriteSettings("b.json", R"({"logLevel": "Info"})");
  WriteSettings("a.json", R"({"logLevel": "Error", "tagsExclude": ["X"]})");
  WriteSettings("notes.txt", "ignored");
  {
    engine::Engine engine;
    engine::LogCapture log;
    Logg::LogWarn("T", "dropped");
    Logg::LogError("T", "kept");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"T kept"});
    EXPECT_EQ(Logg::instance()->settings->tagsExclude, std::vector<std::string>{"X"});
  }
  {
    engine::Engine engine;
    auto* object = engine::Object::Create("Logg");
    // A logger placed by hand with its own settings isn't overridden by the files. Under the Error
    // level from a.json this warning would be dropped.
    object->AddComponent<Logg>(LoggSettings{LogLevel::Verbose, {}, {}});
    engine::LogCapture log;
    Logg::LogWarn("T", "kept");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"T kept"});
  }
}

TEST_F(LoggTest, UnreadableRecordIsSkipped) {
  WriteSettings("a.json", "{ not json");
  WriteSettings("b.json", R"({"logLevel": "Fatal"})");
  WriteSettings("c.json", R"({"logLevel": "Warn"})");
  // The first record isn't JSON and the second names a level that doesn't exist, so the search
  // goes on to the third instead of giving up.
  auto settings = Logg::FindSettings();
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->logLevel, LogLevel::Warn);
}

TEST_F(LoggTest, OneInstanceMadeOnFirstUseAndKept) {
  engine::Engine engine;
  EXPECT_FALSE(Logg::HasInstance());
  Logg::LogInfo("T", "first");
  Logg* first = Logg::instance();
  ASSERT_NE(first, nullptr);
  // A frame passes between the two messages, so the instance has to outlive the frame it was made
  // in.
  engine.Step(1.0 / 60);
  Logg::LogInfo("T", "second");
  EXPECT_EQ(Logg::instance(), first);
  EXPECT_EQ(engine::FindObjectsOfType<Logg>(true).size(), 1u);
}

// Managers log from OnDestroy while the engine tears every object down,
// after Logg itself may already be gone.
struct LogsOnDestroy : engine::Component {
  void OnDestroy() override { Logg::LogInfo("T", "bye"); }
};

TEST_F(LoggTest, LoggingDuringTeardownIsSafe) {
  // The capture is declared outside the engine's block, so it's still listening while the engine
  // is destroyed.
  engine::LogCapture log;
  {
    engine::Engine engine;
    Logg::LogInfo("T", "hello");
    engine::Object::Create("early")->AddComponent<LogsOnDestroy>();
    auto* keeper = engine::Object::Create("kept");
    keeper->AddComponent<LogsOnDestroy>();
    // One object is ordinary and the other is marked to outlast scene changes, so the teardown
    // covers both kinds. Each must still get its line out.
    keeper->DontDestroyOnLoad();
  }
  EXPECT_EQ(log.Count("T bye"), 2u);
}

TEST_F(LoggTest, EditorDecoratesTags) {
  engine::EngineOptions options;
  // In the editor the tag is wrapped in rich text: bold for all three levels here, with red added
  // for errors and yellow for warnings. The message itself stays plain.
  options.isEditor = true;
  engine::Engine engine(std::move(options));
  engine::LogCapture log;
  Logg::LogError("T", "e");
  Logg::LogWarn("T", "w");
  Logg::LogInfo("T", "i");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"<color=red><b>T</b></color> e",
                                                   "<color=yellow><b>T</b></color> w", "<b>T</b> i"}));
}

TEST_F(LoggTest, DetectTagsListsDeclaredTags) {
  std::filesystem::create_directories(dir_ / "game" / "backend");
  std::ofstream(dir_ / "game" / "backend" / "FacebookManager.h")
      << "class FacebookManager {\n  static constexpr const char* Tag = \"FacebookManager\";\n};\n";
  std::ofstream(dir_ / "game" / "backend" / "OldScript.cpp") << "const string TAG = \"Old\"; x = \"nope\";";
  // This file declares a tag too, but its name is on the exclude list passed below, so it's left
  // out.
  std::ofstream(dir_ / "game" / "backend" / "Skipped.cpp") << "const string Tag = \"Skipped\";";
  ScriptScanner::SetSourceRoot(dir_);
  LoggSettings settings;
  settings.tags = {"stale"};
  // The scan replaces the old list, so "stale" disappears. Both spellings, Tag and TAG, are found,
  // while an ordinary string such as the one assigned to x is not.
  settings.DetectTags({"Skipped"}, {});
  // The source root is static, so it's reset at once, which also sets up the case without a source
  // tree below.
  ScriptScanner::SetSourceRoot({});
  EXPECT_EQ(settings.tags, (std::vector<std::string>{"FacebookManager", "Old"}));

  settings.DetectTags();  // no source tree, as on a device
  EXPECT_TRUE(settings.tags.empty());
}

TEST(LoggSettingsTest, JsonRoundTripAndRejects) {
  LoggSettings settings{LogLevel::Warn, {"A", "B"}, {"C"}};
  auto back = LoggSettings::FromJson(settings.ToJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->logLevel, LogLevel::Warn);
  EXPECT_EQ(back->tagsExclude, settings.tagsExclude);
  EXPECT_EQ(back->tags, settings.tags);
  // Each of these fails as a whole instead of falling back to defaults: something other than an
  // object, a level past the last one, a level name in the wrong case, and a tag list that isn't
  // an array of strings.
  for (const char* bad : {"[]", "{\"logLevel\": 4}", "{\"logLevel\": \"warn\"}", "{\"tagsExclude\": \"A\"}",
                          "{\"tagsExclude\": [1]}"})
    EXPECT_FALSE(LoggSettings::FromJson(bad)) << bad;
}

}  // namespace
}  // namespace truco
