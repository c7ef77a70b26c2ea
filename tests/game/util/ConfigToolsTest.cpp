/*
 * Checks the settings that come from resource files and from title data sent by the server, along
 * with the build version text. The fixture points the resource root at a fresh directory, where
 * each test writes the files it needs. A config starts from its built-in values, a resource file
 * overrides the fields it names, and the first readable title data entry then replaces the active
 * instance. Root, title data and config instances are static, so they are reset on both sides of a
 * test.
 */
#include "game/util/ConfigData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <boost/describe/class.hpp>

#include "game/util/BuildVersionHelper.h"
#include "game/util/GameConfig.h"
#include "game/util/Resources.h"
#include "game/util/TitleData.h"

namespace truco {

// A settings class with fields, as later game settings will look.
struct TableConfig : ConfigData<TableConfig> {
  int prize = 50;
  float interval = 1.5f;
  std::string title = "Mesa";
};
// Lists the fields for code that reads them by name, so a field left out here is invisible to it.
// The macro must stand in the same namespace as the struct, hence outside the unnamed one below.
BOOST_DESCRIBE_STRUCT(TableConfig, (), (prize, interval, title))

namespace {

class ResourceDir : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TRUCO_TEST_TMP");
    // The test's name is part of the directory, so tests running side by side don't delete each
    // other's files.
    dir_ = std::filesystem::path(tmp ? tmp : "/tmp") /
           ("util-resources-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Resources::SetRoot(dir_);
    TitleData::Clear();
    ConfigData<TableConfig>::Reset();
  }
  void TearDown() override {
    Resources::SetRoot({});
    TitleData::Clear();
    ConfigData<TableConfig>::Reset();
    std::filesystem::remove_all(dir_);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next read. An existing file is replaced.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

  std::filesystem::path dir_;
};

TEST_F(ResourceDir, BuildVersionReadsTheResourceOrZero) {
  // A missing file and text that isn't a number both read as 0. The file is read anew on each
  // call, as the later writes show, and the line break after 412 does no harm.
  EXPECT_EQ(BuildVersionHelper::GetBuildVersion(), 0);
  Write("BuildInfo.txt", "abc");
  EXPECT_EQ(BuildVersionHelper::GetBuildVersion(), 0);
  Write("BuildInfo.txt", "412\n");
  EXPECT_EQ(BuildVersionHelper::GetBuildVersion(), 412);
  EXPECT_EQ(BuildVersionHelper::GetBuildVersionInfo(), "Versão " + BuildVersionHelper::ApplicationVersion() + " Build 412");
}

TEST_F(ResourceDir, ResourceNamesStayInsideTheRoot) {
  std::filesystem::create_directories(dir_ / "Logg");
  Write("Logg/a.json", "{}");
  Write("Name.json", "json");
  Write("Name.txt", "text");
  // The file outside really exists, so a failed load means the name was refused and not that
  // nothing was there.
  std::ofstream(dir_.parent_path() / "outside.txt") << "secret";
  EXPECT_EQ(Resources::LoadText("Name"), "text");  // .txt first
  for (const char* name : {"../outside", "Logg/a", "", "..", "/etc/passwd"})
    EXPECT_FALSE(Resources::LoadText(name)) << name;
  EXPECT_EQ(Resources::LoadFolder("Logg", ".json").size(), 1u);
  // This path leads back to the root itself, which does hold a .json file, so the empty result
  // comes from refusing the "..".
  EXPECT_TRUE(Resources::LoadFolder("../" + dir_.filename().string(), ".json").empty());
  // TearDown removes only the test's own directory, so this file beside it has to be deleted here.
  std::filesystem::remove(dir_.parent_path() / "outside.txt");
}

TEST_F(ResourceDir, ConfigWithoutResourceOrTitleDataHasBuiltInValues) {
  EXPECT_EQ(ConfigData<TableConfig>::Instance().prize, 50);
  EXPECT_EQ(ConfigData<TableConfig>::DefaultInstance().title, "Mesa");
  EXPECT_EQ(ConfigData<GameConfig>::Name(), "GameConfig");
  (void)ConfigData<GameConfig>::Instance();
}

TEST_F(ResourceDir, ConfigResourceFillsOnlyTheFieldsItNames) {
  // One field is valid, one has the wrong kind and one doesn't exist. Only the prize changes, to
  // 80, and neither of the other two spoils the record.
  Write("TableConfig.json", R"({"prize": 80, "title": 7, "unknown": true})");
  const auto& config = ConfigData<TableConfig>::DefaultInstance();
  EXPECT_EQ(config.prize, 80);
  EXPECT_FLOAT_EQ(config.interval, 1.5f);
  EXPECT_EQ(config.title, "Mesa");  // wrong kind keeps the built-in value
  EXPECT_EQ(ConfigData<TableConfig>::Instance().prize, 80);
}

TEST_F(ResourceDir, TitleDataWinsOnceDeliveredAndStays) {
  Write("TableConfig.json", R"({"prize": 80})");
  EXPECT_EQ(ConfigData<TableConfig>::Instance().prize, 80);  // before sign-in

  TitleData::Deliver({{"Other", "{}"}});
  EXPECT_EQ(ConfigData<TableConfig>::Instance().prize, 80);  // absent entry reads as empty text

  TitleData::Deliver({{"TableConfig", "not json"}});
  // The capture starts after the delivery, so the message it catches comes from Instance, where
  // the text is parsed.
  engine::LogCapture log;
  EXPECT_EQ(ConfigData<TableConfig>::Instance().prize, 80);
  EXPECT_TRUE(log.Contains("ConfigData failed parse name=TableConfig"));

  // The failed parse didn't settle anything: a later good entry is still taken.
  TitleData::Deliver({{"TableConfig", R"({"prize": 120, "interval": 2})"}});
  EXPECT_EQ(ConfigData<TableConfig>::Instance().prize, 120);
  EXPECT_FLOAT_EQ(ConfigData<TableConfig>::Instance().interval, 2.0f);
  TitleData::Deliver({{"TableConfig", R"({"prize": 1})"}});
  // Once an entry has been read it stays, so a second delivery can't change settings in the middle
  // of a session. The prize remains 120, not 1.
  EXPECT_EQ(ConfigData<TableConfig>::Instance().prize, 120);
  EXPECT_EQ(ConfigData<TableConfig>::DefaultInstance().prize, 80);

  // Going back to the defaults drops the title data values and returns to the resource's 80.
  ConfigData<TableConfig>::LoadDefault();
  EXPECT_EQ(ConfigData<TableConfig>::Instance().prize, 80);
}

}  // namespace
}  // namespace truco
