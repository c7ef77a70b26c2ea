// Every error code of the backend reads as a sentence the player's language has.

#include "game/backend/ServiceErrorText.h"

#include <gtest/gtest.h>

#include "game/i18n/LocalizationManager.h"
#include "game/i18n/LocalizationTable.h"

namespace truco {
namespace {

TEST(ServiceErrorText, EveryCodeHasASentenceInBothTables) {
  const LocalizationTable& en = LocalizationManager::TableFor(SystemLanguage::English);
  const LocalizationTable& es = LocalizationManager::TableFor(SystemLanguage::Spanish);
  for (int c = 0; c <= static_cast<int>(cloud::ErrorCode::NetworkError); ++c) {
    const auto code = static_cast<cloud::ErrorCode>(c);
    const std::string sentence = ServiceErrorText::Of(code);
    SCOPED_TRACE(std::string(cloud::ApiError::Name(code)) + ": " + sentence);
    EXPECT_FALSE(sentence.empty());
    EXPECT_TRUE(en.Has(sentence));
    EXPECT_TRUE(es.Has(sentence));
    // Shown after the prefix, the reason is translated inside the line.
    auto shown = en.Translate("Error: " + sentence);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, "Error: " + *en.Translate(sentence));
  }
}

}  // namespace
}  // namespace truco
