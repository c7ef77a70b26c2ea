/*
 * Pins the exact results of the text helpers: splitting text into ints, typed reads from string
 * maps, formatting of numbers and collections, and finding delimited values after a prefix. The
 * table tests print the input of a row that fails, so the row can be told from the output. Where a
 * parse can fail, an engine::LogCapture is made before the call, and the tests look at the log as
 * well as the returned value.
 */
#include "game/util/ArrayExtensions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/util/DictionaryExtensions.h"
#include "game/util/DictionaryReader.h"
#include "game/util/FormatterUtils.h"
#include "game/util/ListExtensions.h"
#include "game/util/StringUtils.h"
#include "platform/engine/core/Debug.h"

namespace truco {
namespace {

// `failures` is how often the failure message must appear in the log, so a row pins both the 0
// that stands in for a bad piece and the report of it.
struct ToArrayIntCase {
  std::string text;
  std::string separator;
  std::vector<int> expected;
  size_t failures;
};

TEST(ArrayExtensionsTest, ToArrayInt) {
  // Surrounding brackets are dropped and a trailing separator adds no element, but an empty piece
  // in the middle fails and keeps its place: "1,,3" gives {1, 0, 3} with one failure. Spaces and a
  // plus sign are accepted. 99999999999 does not fit a 32-bit int and must count as a failure, not
  // wrap round.
  const ToArrayIntCase cases[] = {
      {"[1,2,3]", ",", {1, 2, 3}, 0},
      {"1,2,", ",", {1, 2}, 0},
      {"1,x,3", ",", {1, 0, 3}, 1},
      {"", ",", {}, 0},
      {"[]", ",", {}, 0},
      {"[,]", ",", {}, 0},
      {"1_2_3_57_", "_", {1, 2, 3, 57}, 0},
      {"1,,3", ",", {1, 0, 3}, 1},
      {"-4, 5 ,+6", ",", {-4, 5, 6}, 0},
      {"99999999999,1", ",", {0, 1}, 1},
      {"7", ",", {7}, 0},
      {"1::2", "::", {1, 2}, 0},
  };
  for (const auto& c : cases) {
    // A new capture for each row, so a count does not include the failures of the rows before it.
    engine::LogCapture log;
    EXPECT_EQ(ArrayExtensions::ToArrayInt(c.text, c.separator), c.expected) << c.text;
    EXPECT_EQ(log.Count("ToArrayInt failed parse i="), c.failures) << c.text;
  }
}

TEST(ArrayExtensionsTest, FailureLineNamesIndexAndPiece) {
  engine::LogCapture log;
  ArrayExtensions::ToArrayInt("1,x,3", ",");
  // The index counts from zero: "x" is the second piece, hence i=1.
  EXPECT_TRUE(log.Contains("ToArrayInt failed parse i=1 str=x"));
}

TEST(DictionaryReaderTest, ReadsPlainValuesOfBothMapKinds) {
  const std::map<std::string, int> numbers{{"a", 1}};
  const std::unordered_map<std::string, std::string> texts{{"name", "Zé"}};
  EXPECT_EQ(DictionaryReader::Read(numbers, "a", 9), 1);
  EXPECT_EQ(DictionaryReader::Read(numbers, "b", 9), 9);
  EXPECT_EQ(DictionaryReader::Read(texts, "name", std::string("x")), "Zé");
  EXPECT_EQ(DictionaryReader::Read(texts, "other", std::string("x")), "x");
  EXPECT_TRUE(DictionaryReader::Has(texts, "name"));
  // Keys are matched with their letter case.
  EXPECT_FALSE(DictionaryReader::Has(texts, "Name"));
}

TEST(DictionaryReaderTest, TypedReadsFallBackAndLogOnUnreadableText) {
  const std::map<std::string, std::string> data{
      {"int", "42"}, {"badInt", "abc"}, {"float", "2.5"}, {"badFloat", "2,5"},
      {"yes", "TRUE"}, {"no", "False"}, {"badBool", "1"}, {"spaced", " 7 "}};
  // One capture serves both halves of the test, so their order matters: the log must still be
  // empty after the good and absent keys, before the first unreadable value is read. An absent key
  // falls back silently; a present but unreadable one falls back and logs.
  engine::LogCapture log;
  EXPECT_EQ(DictionaryReader::ReadInt(data, "int", -1), 42);
  EXPECT_EQ(DictionaryReader::ReadInt(data, "spaced", -1), 7);
  EXPECT_EQ(DictionaryReader::ReadInt(data, "absent", -1), -1);
  EXPECT_FLOAT_EQ(DictionaryReader::ReadFloat(data, "float", -1), 2.5f);
  // The fallback is the opposite of the expected value, so a read that wrongly fell back would
  // show.
  EXPECT_TRUE(DictionaryReader::ReadBool(data, "yes", false));
  EXPECT_FALSE(DictionaryReader::ReadBool(data, "no", true));
  EXPECT_TRUE(DictionaryReader::ReadBool(data, "absent", true));
  EXPECT_TRUE(log.Lines().empty());

  EXPECT_EQ(DictionaryReader::ReadInt(data, "badInt", 5), 5);
  EXPECT_TRUE(log.Contains("ReadInt failed parse key=badInt value=abc"));
  EXPECT_FLOAT_EQ(DictionaryReader::ReadFloat(data, "badFloat", 0.5f), 0.5f);
  EXPECT_TRUE(log.Contains("ReadFloat failed parse key=badFloat value=2,5"));
  // A result of true alone could also mean that "1" was read as true; the log line below is what
  // proves the fallback.
  EXPECT_TRUE(DictionaryReader::ReadBool(data, "badBool", true));
  EXPECT_TRUE(log.Contains("ReadBool failed parse key=badBool value=1"));
}

TEST(DictionaryReaderTest, ReadDateTime) {
  const std::map<std::string, std::string> data{{"when", "2026-03-01T18:05:09.250Z"}, {"bad", "ontem"}};
  const DateTime fallback = DateTimeExtensions::Zero();
  // The expected value comes from ToDateTime, so this checks that the read agrees with that
  // parser, not what the parser makes of each field.
  EXPECT_EQ(DictionaryReader::ReadDateTime(data, "when", fallback),
            *DateTimeExtensions::ToDateTime("2026-03-01T18:05:09.250Z"));
  EXPECT_EQ(DictionaryReader::ReadDateTime(data, "bad", fallback), fallback);
  EXPECT_EQ(DictionaryReader::ReadDateTime(data, "absent", fallback), fallback);
}

TEST(FormatterUtilsTest, ToStringNumber) {
  // Dots separate groups of three digits, with none straight after a minus sign (-999 stays
  // "-999"). Fractions are cut towards zero, not rounded: 2999.9 gives "2.999" and -2999.9 gives
  // "-2.999".
  const std::pair<double, const char*> cases[] = {
      {0, "0"},          {999, "999"},           {1000, "1.000"},        {25000, "25.000"},
      {1234567, "1.234.567"}, {-1234, "-1.234"}, {-999, "-999"},         {2999.9, "2.999"},
      {-2999.9, "-2.999"}, {100000, "100.000"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(FormatterUtils::ToStringNumber(input), expected) << input;
  EXPECT_EQ(FormatterUtils::ToStringNumber(1234567), "1.234.567");
  // INT64_MIN has no positive counterpart in 64 bits, so an implementation that simply negates the
  // value before grouping would overflow here.
  EXPECT_EQ(FormatterUtils::ToStringNumber(std::int64_t(INT64_MIN)), "-9.223.372.036.854.775.808");
  // Converting an out-of-range double to an integer is undefined in C++, so the value must be held
  // at the largest int64 first.
  EXPECT_EQ(FormatterUtils::ToStringNumber(1e30), "9.223.372.036.854.775.807");
  EXPECT_EQ(FormatterUtils::ToStringWithColor("Oi", "red"), "<color=red>Oi</color>");
}

TEST(CollectionTextTest, ToStringValues) {
  const std::map<std::string, int> dict{{"a", 1}, {"b", 2}};
  // The separator follows the last entry too, hence the trailing space. std::map iterates in key
  // order, which keeps the expected text stable.
  EXPECT_EQ(DictionaryExtensions::ToStringValues(dict, " "), "(a,1) (b,2) ");
  EXPECT_EQ(DictionaryExtensions::ToStringValues(std::map<int, float>{{3, 1.5f}}, ";"), "(3,1.5);");
  const std::vector<int> list{4, 5};
  EXPECT_EQ(ListExtensions::ToStringValues(list, ","), "4,5,");
  EXPECT_EQ(ListExtensions::ToStringValues(std::vector<bool>{true, false}, " "), "True False ");
  // The pointer form takes null as an empty list.
  const std::vector<int>* absent = nullptr;
  EXPECT_EQ(ListExtensions::ToStringValues(absent, ","), "");
  EXPECT_EQ(ListExtensions::ToStringValues(&list, "|"), "4|5|");
}

struct FindAllCase {
  std::string target;
  std::string prefix;
  bool matchCase;
  std::vector<std::string> expected;
};

TEST(StringUtilsTest, FindAll) {
  // The prefix may start inside a word ("cconst"), an unclosed value is dropped, and an empty
  // value still counts as a find. Only the first delimited value after each prefix is taken: in
  // "Tag [x] [y] Tag [z]" the y is passed over. With an empty prefix each quoted value is found.
  const FindAllCase cases[] = {
      {R"(const string Tag = "FacebookManager";)", "const string Tag", false, {"FacebookManager"}},
      {R"(CONST STRING TAG = "A"; x = "no"; const string Tag="B")", "const string Tag", false, {"A", "B"}},
      {R"(CONST STRING TAG = "A";)", "const string Tag", true, {}},
      {R"(cconst string Tag = "Doubled";)", "const string Tag", false, {"Doubled"}},
      {R"(const string Tag = "never closed)", "const string Tag", false, {}},
      {R"(const string Tag = "";)", "const string Tag", false, {""}},
      {R"("free" "text")", "", false, {"free", "text"}},
      {"Tag [x] [y] Tag [z]", "tag", false, {"x", "z"}},
  };
  for (const auto& c : cases) {
    // The delimiters are picked from the target itself, so a row meant for quotes must not contain
    // a '['.
    const char quoteOrBracket = c.target.find('[') != std::string::npos ? '[' : '"';
    const char close = quoteOrBracket == '[' ? ']' : '"';
    EXPECT_EQ(StringUtils::FindAll(c.target, c.prefix, quoteOrBracket, close, c.matchCase), c.expected)
        << c.target;
  }
}

}  // namespace
}  // namespace truco
