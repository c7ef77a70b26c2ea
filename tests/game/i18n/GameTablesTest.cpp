// The game's own translation files: read without a fault, the same keys in
// both, and the texts made of parts come out whole.

#include <gtest/gtest.h>

#include <set>

#include "game/i18n/LocalizationManager.h"
#include "game/i18n/LocalizationTable.h"
#include "game/util/Resources.h"

namespace truco {
namespace {

// Comparing the key sets catches a text added to one language and forgotten in the other, which
// parsing each file alone would not show.
TEST(GameTablesTest, BothFilesReadCleanlyWithTheSameKeys) {
  std::set<std::string> keys[2];
  int k = 0;
  for (const char* name : {"localization-en", "localization-es"}) {
    const auto text = Resources::LoadText(name);
    // Asserted because the text is dereferenced below.
    ASSERT_TRUE(text) << name;
    LocalizationTable table;
    std::vector<std::string> problems;
    ASSERT_TRUE(table.Parse(*text, &problems)) << name;
    // The message is built only when the check fails, so front() is not reached on an empty list.
    EXPECT_TRUE(problems.empty()) << name << ": " << problems.front();
    keys[k++] = {table.keys().begin(), table.keys().end()};
  }
  // Gathers every odd key from both sides before failing once, so a single run lists all the
  // entries to add.
  std::string onlyOne;
  for (const auto& key : keys[0])
    if (!keys[1].count(key)) onlyOne += "\n  English only: " + key;
  for (const auto& key : keys[1])
    if (!keys[0].count(key)) onlyOne += "\n  Spanish only: " + key;
  EXPECT_TRUE(onlyOne.empty()) << onlyOne;
}

TEST(GameTablesTest, TextsMadeOfPartsAreTranslatedWhole) {
  const LocalizationTable& en = LocalizationManager::TableFor(SystemLanguage::English);
  const LocalizationTable& es = LocalizationManager::TableFor(SystemLanguage::Spanish);
  struct Case {
    const char* written;
    const char* english;
    const char* spanish;
  };
  // These are texts as the game composes them, with names, numbers, dots or a second line filled
  // in. The score shows that punctuation may change too: "2 x 1" becomes "2-1".
  const Case cases[] = {
      {"Dribla o truco como dribla zagueiro.\n+30% de experiência bônus.",
       "Dodges a truco like he dodges a defender.\n+30% bonus experience.",
       "Esquiva el truco como esquiva a un defensor.\n+30% de experiencia extra."},
      {"O time rival pediu Seis.", "The other team called Six.", "El equipo rival cantó Seis."},
      {"NOVE!", "NINE!", "¡NUEVE!"},
      {"Jogos: 2 x 1", "Games: 2-1", "Juegos: 2-1"},
      {"120 + (55) = 175 moedas.", "120 + (55) = 175 coins.", "120 + (55) = 175 monedas."},
      {"Procurando uma mesa..", "Looking for a table..", "Buscando una mesa.."},
  };
  for (const Case& c : cases) {
    // Translate gives an optional, so a text without a translation differs from the expected one
    // and fails here instead of passing as Portuguese.
    EXPECT_EQ(en.Translate(c.written), c.english) << c.written;
    EXPECT_EQ(es.Translate(c.written), c.spanish) << c.written;
  }
}

}  // namespace
}  // namespace truco
