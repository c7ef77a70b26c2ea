/*
 * One process-wide translator sits between written and shown text; Shown applies the per-text
 * opt-out, and Translate passes text through when no translator is set.
 */
#include "platform/engine/ui/TextTranslation.h"

#include "platform/engine/ui/Text.h"

namespace engine {
namespace {

TextTranslation::Translator& Current() {
  // Built on first use, so Set works even during static initialisation.
  static TextTranslation::Translator translator;
  return translator;
}

}  // namespace

void TextTranslation::Set(Translator translator) { Current() = std::move(translator); }

bool TextTranslation::IsSet() { return bool(Current()); }

std::string TextTranslation::Shown(const Text& text) {
  return text.translate ? Translate(text.text) : text.text;
}

std::string TextTranslation::Translate(const std::string& written) {
  if (!Current() || written.empty()) return written;
  return Current()(written);
}

}  // namespace engine
