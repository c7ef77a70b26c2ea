/*
 * Builds the row of language chips and keeps their colours in step with the current language.
 * Build creates a chip for each offered language, up to three, and OnChoose stores a pressed
 * language before UpdateUI recolours the row. Chip i stands for offered language i in both Build
 * and UpdateUI, so the offered list must keep its order between them.
 */
#include "game/screens/i18n/LanguageChooser.h"

#include "game/backend/BackendManager.h"
#include "game/i18n/LocalizationManager.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/UiColors.h"
#include "game/screens/UiSprites.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {
namespace {

// The setup panel's chip colours: lit gold, dark wood.
const engine::Color kOn = engine::Color::Rgb8(236, 196, 96);
// The same wood as 98, 47, 17 out of 255.
const engine::Color kOff{0.38431373f, 0.18431373f, 0.06666667f, 1};

}  // namespace

LanguageChooser* LanguageChooser::Build(engine::Object* row) {
  auto* chooser = row->AddComponent<LanguageChooser>();
  engine::Text* caption = UiBuilder::Label(row, "Caption", "Idioma", 34, {150, 80}, UiColors::Gold(), true);
  caption->alignment = engine::TextAnchor::MiddleLeft;
  caption->bestFit = true;
  caption->minFontSize = 22;
  caption->gameObject()->rectTransform().anchoredPosition = {-225, 0};
  const auto& offered = LocalizationManager::Offered();
  // The bound of 3 is the size of chips_, and UpdateUI repeats it; a fourth language would need
  // both loops and the array to grow.
  for (size_t i = 0; i < offered.size() && i < 3; ++i) {
    const SystemLanguage language = offered[i];
    engine::Object* chip = engine::Object::Create("Option" + std::to_string(i + 1), row);
    // Chip centres fall at -70, 80 and 230. At 140 wide they leave gaps of 10, and the last one
    // ends at 300, the right edge of a 600-wide row.
    UiBuilder::Place(chip, {0.5f, 0.5f}, {-70 + float(i) * 150, 0}, {140, 72});
    auto* image = chip->AddComponent<engine::Image>();
    image->sprite = UiSprites::Chip();
    image->type = engine::ImageType::Sliced;
    auto* button = chip->AddComponent<engine::Button>();
    button->targetGraphic = nullptr;  // the chip's colour says whether it is chosen
    button->AddListener([chooser, language] { chooser->OnChoose(language); });
    engine::Text* label =
        UiBuilder::Label(chip, "Text", LocalizationManager::NativeName(language), 26, {128, 60}, engine::Color::White(), true);
    // A language is called by its own name, whatever the interface speaks.
    label->translate = false;
    label->bestFit = true;
    label->minFontSize = 16;
    chooser->chips_[i] = image;
  }
  chooser->UpdateUI();
  return chooser;
}

void LanguageChooser::UpdateUI() {
  const SystemLanguage current = LocalizationManager::Language();
  const auto& offered = LocalizationManager::Offered();
  // English is also every language we have no table for.
  const bool known = current == SystemLanguage::Portuguese || current == SystemLanguage::Spanish;
  for (size_t i = 0; i < offered.size() && i < 3; ++i) {
    // A slot is null until Build fills it, so a refresh that comes earlier skips it.
    if (!chips_[i]) continue;
    const bool lit = offered[i] == current || (!known && offered[i] == SystemLanguage::English);
    chips_[i]->color = lit ? kOn : kOff;
  }
}

void LanguageChooser::OnChoose(SystemLanguage language) {
  // Must come first: UpdateUI and the upload both read the language back from LocalizationManager.
  // Signed out, nothing is uploaded.
  LocalizationManager::SetLanguage(language);
  UpdateUI();
  if (BackendManager::IsLoggedIn()) BackendManager::UploadLanguage(LocalizationManager::GetLanguageCode());
}

}  // namespace truco
