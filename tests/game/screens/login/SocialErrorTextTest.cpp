// A social sign-in's failure reads as a sentence of the player's language.

#include "game/screens/login/SocialErrorText.h"

#include <gtest/gtest.h>

#include "game/i18n/LocalizationManager.h"
#include "game/i18n/LocalizationTable.h"
#include "platform/social/AccountPrompt.h"

namespace truco {
namespace {

// For each sentence both tables must hold an entry, and then a table of raw reasons checks which
// ones get wording of their own.
TEST(SocialErrorText, EveryReasonReadsAsASentenceBothTablesHave) {
  const LocalizationTable& en = LocalizationManager::TableFor(SystemLanguage::English);
  const LocalizationTable& es = LocalizationManager::TableFor(SystemLanguage::Spanish);
  for (const std::string& sentence : SocialErrorText::Sentences()) {
    SCOPED_TRACE(sentence);
    // Stops the test on a missing entry, because the checks below dereference Translate(sentence).
    ASSERT_TRUE(en.Has(sentence));
    ASSERT_TRUE(es.Has(sentence));
    // The whole line, prefix included, must translate to "Error: " plus the sentence's own
    // translation.
    EXPECT_EQ(en.Translate("Erro: " + sentence), "Error: " + *en.Translate(sentence));
    EXPECT_EQ(es.Translate("Erro: " + sentence), "Error: " + *es.Translate(sentence));
  }
  const struct {
    std::string reason;
    bool known;
  } cases[] = {
      {social::AccountPrompt::kCancelled, true},
      {social::AccountPrompt::kNoOneToAsk, true},
      {SocialErrorText::kTimeOut, true},
      {"Could not reach the identity provider", true},
      {"The access token has expired", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::string shown = SocialErrorText::Of(c.reason);
    EXPECT_NE(shown, c.reason) << "the social layer's English never reaches the player";
    // Works both ways: a known reason must not fall back to kGeneral, while an unknown or empty
    // one must.
    EXPECT_EQ(shown == SocialErrorText::kGeneral, !c.known);
  }
}

}  // namespace
}  // namespace truco
