/*
 * Checks how a translation table reads its JSON and matches a text to an entry. Find gives the
 * value as stored, while Translate also fits capitals to the text. Besides whole keys, the table
 * matches waiting lines with a varying number of dots and templates with numbered holes, and an
 * entry of its own comes before either pattern.
 */
#include "game/i18n/LocalizationTable.h"

#include <gtest/gtest.h>

namespace truco {
namespace {

// A failed parse is reported but does not stop the test; the table is returned all the same.
LocalizationTable Table(const char* json) {
  LocalizationTable t;
  EXPECT_TRUE(t.Parse(json));
  return t;
}

TEST(LocalizationTableTest, FindsKeysRegardlessOfCaseAndKeepsTheFirstOfTwo) {
  std::vector<std::string> problems;
  LocalizationTable t;
  // Four items, of which two are faulty: the second repeats the first key in capitals and the last
  // has no key. Parsing still succeeds, reports both and keeps the other two.
  ASSERT_TRUE(t.Parse(R"({"items":[{"key":"Atenção","value":"Attention"},{"key":"ATENÇÃO","value":"Second"},
                                    {"key":"Sua vez","value":"Your turn"},{"value":"no key"}]})",
                      &problems));
  EXPECT_EQ(t.Find("atenção"), "Attention");
  EXPECT_EQ(t.Find("ATENÇÃO"), "Attention");
  EXPECT_EQ(t.Translate("ATENÇÃO"), "ATTENTION") << "a text in capitals stays in capitals";
  EXPECT_EQ(t.Translate("Sua vez"), "Your turn");
  // Punctuation is part of the key, so an added mark is no match.
  EXPECT_FALSE(t.Find("Sua vez!"));
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "__already exist localization key=ATENÇÃO");
  EXPECT_EQ(t.size(), 2u);
}

TEST(LocalizationTableTest, AWaitingLineKeepsItsGrowingDots) {
  const LocalizationTable t = Table(R"({"items":[{"key":"Conectando","value":"Connecting"},
                                                 {"key":"Aguarde.","value":"Please wait."},
                                                 {"key":"Aguardando...","value":"Waiting…"}]})");
  EXPECT_EQ(t.Find("Conectando.."), "Connecting..");
  // The key ends in one dot and the text in three: the dots shown are those of the text.
  EXPECT_EQ(t.Find("Aguarde..."), "Please wait...");
  EXPECT_EQ(t.Find("Aguardando..."), "Waiting…") << "a key with its own dots wins";
  EXPECT_FALSE(t.Find("..."));
  // Dots are carried up to three; a fourth makes it another text, and dots alone match nothing.
  EXPECT_FALSE(t.Find("Conectando...."));
}

TEST(LocalizationTableTest, RefusesWhatIsNoTranslationFile) {
  // Empty input, a list at the top, a misspelled name, items that are no list, and JSON cut short.
  for (const char* bad : {"", "[1,2]", R"({"item":[]})", R"({"items":{}})", "{\"items\": ["}) {
    LocalizationTable t;
    EXPECT_FALSE(t.Parse(bad)) << bad;
  }
}

TEST(LocalizationTableTest, TemplatesCarryTheirPartsIntoTheTranslation) {
  // Parts are looked up too: "seis" has an entry and becomes "six", while "truco" has none and
  // passes through unchanged.
  const LocalizationTable t = Table(R"({"items":[
      {"key":"{0} pediu {1}!","value":"{0} called {1}!"},
      {"key":"seis","value":"six"},
      {"key":"{0} + ({1}) = {2} moedas.","value":"{0} + ({1}) = {2} coins."},
      {"key":"Vitória de {0}","value":"{0} wins"},
      {"key":"Vitória de {0} por {1}","value":"{0} wins by {1}"},
      {"key":"Faltam {0}","value":"{0} to go"}]})");
  struct Case {
    const char* written;
    const char* shown;
  };
  // In the last case both "Vitória de" templates fit. The one with more fixed text must win, or
  // the answer would be "Ana por 12 a 3 wins".
  const Case cases[] = {
      {"Zé pediu truco!", "Zé called truco!"},
      {"Zé pediu seis!", "Zé called six!"},
      {"ZÉ PEDIU SEIS!", "ZÉ CALLED SIX!"},
      {"120 + (55) = 175 moedas.", "120 + (55) = 175 coins."},
      {"Vitória de Ana", "Ana wins"},
      {"Vitória de Ana por 12 a 3", "Ana wins by 12 a 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(t.Translate(c.written), c.shown) << c.written;
  // Each text fits a template except that a hole would be empty, and such a match is refused.
  for (const char* none : {"pediu seis!", "Zé pediu !", "Faltam ", "+ () = moedas."})
    EXPECT_FALSE(t.Find(none)) << "every part holds something: " << none;
}

TEST(LocalizationTableTest, AnswersMayReorderTheParts) {
  const LocalizationTable t =
      Table(R"({"items":[{"key":"{0} de {1}","value":"{1}'s {0}"},{"key":"{0}{1}","value":"not a template"}]})");
  // Holes are filled by number, not by position: "Carta" is part 0 and "Ana" part 1, though the
  // answer names Ana first.
  EXPECT_EQ(t.Find("Carta de Ana"), "Ana's Carta");
  // With no text between the holes there is no telling where one part ends, so the key matches
  // only itself.
  EXPECT_EQ(t.Find("{0}{1}"), "not a template") << "two holes side by side are kept as a plain key";
}

}  // namespace
}  // namespace truco
