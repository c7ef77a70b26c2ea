/*
 * Checks markup parsing and line layout, mostly as one chain: ParseMarkup turns a tagged string
 * into spans, LayoutText measures and wraps them into lines of runs, and the tests read back
 * texts, positions and sizes. Measure stands in for a font, so expected widths follow from byte
 * counts alone.
 */
#include "platform/engine/render/TextLayout.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Every byte is 10 px wide, bold ones 12: easy to reason about.
float Measure(std::string_view s, bool bold) { return float(s.size()) * (bold ? 12.f : 10.f); }

std::vector<std::string> LineTexts(const TextBlock& block) {
  std::vector<std::string> out;
  for (auto& line : block.lines) {
    std::string s;
    for (auto& run : line.runs) s += run.text;
    out.push_back(s);
  }
  return out;
}

TEST(TextMarkupTest, ColourAndBoldTagsSplitSpans) {
  auto spans = ParseMarkup("Vale <color=#ff0000>TRUCO</color>! <b>6</b> <color=yellow>x</color>");
  // The space between the bold part and the yellow one is a span of its own, which puts x at index
  // 5.
  ASSERT_EQ(spans.size(), 6u);
  EXPECT_EQ(spans[0].text, "Vale ");
  EXPECT_FALSE(spans[0].color.has_value());
  EXPECT_EQ(spans[1].text, "TRUCO");
  EXPECT_EQ(*spans[1].color, Color::Red());
  EXPECT_EQ(spans[2].text, "! ");
  EXPECT_TRUE(spans[3].bold);
  EXPECT_EQ(spans[3].text, "6");
  EXPECT_EQ(spans[5].color->b, 0);
}

TEST(TextMarkupTest, UnknownOrBrokenTagsStayText) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a <3 b", "a <3 b"},
      {"<color=#zzzzzz>x</color>", "<color=#zzzzzz>x</color>"},
      {"</color>x", "</color>x"},
      {"<i>x</i>", "<i>x</i>"},
      {"<color=#00ff0080>x", "x"},  // an open tag at the end just ends with the text
  };
  for (auto& c : cases) {
    std::string joined;
    for (auto& s : ParseMarkup(c.in)) joined += s.text;
    EXPECT_EQ(joined, c.out) << c.in;
  }
  EXPECT_NEAR(ParseMarkup("<color=#00ff0080>x")[0].color->a, 128 / 255.f, 1e-6);
}

TEST(TextLayoutTest, WrapsAtWordsAndBreaksAtNewlines) {
  // "um dois" is 7 bytes, 70 px, and fits in 75; adding " tres" would make 120. Three lines of 20
  // give the height of 60.
  auto block = LayoutText(ParseMarkup("um dois tres\nquatro"), Measure, 20, 75);
  EXPECT_EQ(LineTexts(block), (std::vector<std::string>{"um dois", "tres", "quatro"}));
  EXPECT_FLOAT_EQ(block.lines[0].width, 70);
  EXPECT_FLOAT_EQ(block.height(), 60);
  EXPECT_FLOAT_EQ(block.width, 70);

  // A width of 0 turns wrapping off.
  auto unwrapped = LayoutText(ParseMarkup("um dois tres"), Measure, 20, 0);
  EXPECT_EQ(unwrapped.lines.size(), 1u);
  // A word longer than the line stays whole on its own line.
  auto longWord = LayoutText(ParseMarkup("a desconfiadissimo b"), Measure, 20, 60);
  EXPECT_EQ(LineTexts(longWord), (std::vector<std::string>{"a", "desconfiadissimo", "b"}));
}

TEST(TextLayoutTest, RunsKeepTheirColoursAndPositions) {
  auto block = LayoutText(ParseMarkup("ab <color=red>cd</color> <b>e</b>"), Measure, 20, 0);
  ASSERT_EQ(block.lines.size(), 1u);
  auto& runs = block.lines[0].runs;
  // The runs "ab ", "cd", " " and "e" start at 0, 30, 50 and 60; the bold e adds 12, hence the
  // width of 72.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[1].text, "cd");
  EXPECT_FLOAT_EQ(runs[1].x, 30);
  EXPECT_TRUE(runs[1].color.has_value());
  EXPECT_TRUE(runs[3].bold);
  EXPECT_FLOAT_EQ(runs[3].x, 60);
  EXPECT_FLOAT_EQ(block.lines[0].width, 72);
}

TEST(TextLayoutTest, AWordSplitByMarkupWrapsAsOne) {
  // Tru takes 36 px and co 20, so the whole word fits a line of 60, but not after the 50 px of
  // "aaaa ".
  auto block = LayoutText(ParseMarkup("aaaa <b>Tru</b>co"), Measure, 20, 60);
  EXPECT_EQ(LineTexts(block), (std::vector<std::string>{"aaaa", "Truco"}));
}

}  // namespace
}  // namespace engine
