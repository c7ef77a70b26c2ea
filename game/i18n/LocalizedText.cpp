#include "game/i18n/LocalizedText.h"

#include "game/i18n/LocalizationManager.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Text.h"

namespace truco {

void LocalizedText::Initialise() {
  if (!text_) text_ = engine::Ref<engine::Text>(GetComponent<engine::Text>());
  if (registered_ || !text_ || text_->text.empty()) return;
  originalText_ = text_->text;
  if (key.empty()) key = originalText_;
  LocalizationManager::Subscribe(this);
  registered_ = true;
}

void LocalizedText::UpdateUI() {
  Initialise();
  if (!text_ || key.empty()) return;
  // Already in the player's language: the drawing must not translate it again.
  text_->translate = false;
  text_->text = LocalizationManager::Get(key);
}

}  // namespace truco
