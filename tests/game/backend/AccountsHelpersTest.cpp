/*
 * Checks nickname validation, and which analytics events are raised when coins, level or
 * experience reach a milestone. The milestone tests install a recording service through
 * AnalyticsServiceManager, call the static checks of AnalyticsManager, and compare the text lines
 * the recorder pushed into events_. That vector is shared by all steps of one test, so a step that
 * expects an exact list clears it first. The log is captured beside it, because a dropped backend
 * copy shows only there.
 */
#include "game/backend/AnalyticsManager.h"

#include <gtest/gtest.h>

#include "game/backend/UsernameHelper.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/engine/core/Debug.h"

namespace truco {
namespace {

TEST(UsernameHelper, ChecksInOrderEmptyCharactersLength) {
  // "!" is both too short and a bad character and reports the character, so length is judged last.
  // "ab" fails and "abc" passes: three characters are the least.
  const std::pair<const char*, const char*> cases[] = {
      {"", UsernameHelper::kEmpty},      {"ab", UsernameHelper::kTooShort},
      {"a b", UsernameHelper::kCharacters}, {"Zé12", UsernameHelper::kCharacters},
      {"!", UsernameHelper::kCharacters}, {"abc", ""},
      {"Jogador702", ""},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(UsernameHelper::ValidateNickname(name), expected) << name;
}

// A service that keeps what it was given.
class Recorder : public analytics::AnalyticsService {
 public:
  explicit Recorder(std::vector<std::string>* events) : events_(events) {}
  bool Available() override { return true; }
  void SetCollectionEnabled(bool) override {}
  void SetUserId(const std::string&) override {}
  void SetUserProperty(const std::string&, const std::string&) override {}
  void SetSessionTimeout(std::int64_t) override {}
  void LogEvent(const std::string& name, const analytics::Parameters& parameters) override {
    std::string line = name;
    // A value that is neither an integer nor a string leaves its key with nothing after the equals
    // sign.
    for (const auto& [key, value] : parameters) {
      line += " " + key + "=";
      if (const auto* i = std::get_if<std::int64_t>(&value)) line += std::to_string(*i);
      else if (const auto* s = std::get_if<std::string>(&value)) line += *s;
    }
    events_->push_back(line);
  }

 private:
  // Not owned: the vector must outlive the recorder.
  std::vector<std::string>* events_;
};

class Milestones : public ::testing::Test {
 protected:
  void SetUp() override { AnalyticsServiceManager::Install(std::make_unique<Recorder>(&events_)); }
  // The recorder points into this fixture, so it must not stay installed once the fixture is gone.
  void TearDown() override { AnalyticsServiceManager::Install(nullptr); }
  std::vector<std::string> events_;
  engine::LogCapture log_;
};

TEST_F(Milestones, CoinsCountOnlyWhenPassedStrictly) {
  // The second argument is the gain, not the new total: 2900 + 200 = 3100 passes 3000.
  AnalyticsManager::CheckOnReachCoins(2900, 200);
  EXPECT_EQ(events_, (std::vector<std::string>{"reach_coins_3000", "reach_coins amount=3000"}));
  events_.clear();
  AnalyticsManager::CheckOnReachCoins(2800, 200);  // lands on 3000
  EXPECT_TRUE(events_.empty());
  AnalyticsManager::CheckOnReachCoins(0, 1000001);
  // Two lines for each milestone, so 28 lines are 14 milestones. The odd coin in 1000001 is
  // needed, since landing on 1000000 would not count.
  ASSERT_EQ(events_.size(), 28u);
  EXPECT_EQ(events_.front(), "reach_coins_3000");
  EXPECT_EQ(events_.back(), "reach_coins amount=1000000");
  // Signed out, the backend copy is dropped with its line.
  EXPECT_TRUE(log_.Contains("Analytics failed client not logged in"));
}

TEST_F(Milestones, LevelsAtTheTableOnly) {
  AnalyticsManager::CheckOnReachLevel(7);
  EXPECT_TRUE(events_.empty());
  AnalyticsManager::CheckOnReachLevel(80);
  EXPECT_EQ(events_, (std::vector<std::string>{"reach_level_80"}));
  // The flat list alternates key and value.
  AnalyticsManager::Raise("login", std::vector<analytics::ParameterValue>{std::string("type"), std::string("Guest")});
  EXPECT_EQ(events_.back(), "login type=Guest");
}

// Experience gained passes levels at 7, 21, 35, 49 ... (14L - 7) points.
TEST_F(Milestones, ExperienceGainedRaisesEveryMilestoneLevelPassed) {
  // From 0 to 140 the milestone levels 3, 5, 8 and 10 are reached at 21, 49, 91 and 119 points.
  const struct {
    int before, after;
    std::vector<std::string> events;
  } cases[] = {
      {15, 20, {}},                    // level 2 all along
      {19, 24, {"reach_level_3"}},     // 21 reaches level 3
      {21, 26, {}},                    // already level 3
      {40, 50, {"reach_level_5"}},     // 49 reaches level 5 (4 is no milestone)
      {0, 140, {"reach_level_3", "reach_level_5", "reach_level_8", "reach_level_10"}},
  };
  for (const auto& c : cases) {
    events_.clear();
    AnalyticsManager::CheckOnReachExperience(c.before, c.after);
    EXPECT_EQ(events_, c.events) << c.before << " -> " << c.after;
  }
  EXPECT_EQ(AnalyticsManager::LevelOfExperience(0), 1);
  EXPECT_EQ(AnalyticsManager::LevelOfExperience(6), 1);
  EXPECT_EQ(AnalyticsManager::LevelOfExperience(7), 2);
  // 14 * 10 - 7 = 133 is the very point where level 11 begins; the bound itself counts as reached.
  EXPECT_EQ(AnalyticsManager::LevelOfExperience(133), 11);
}

}  // namespace
}  // namespace truco
