/*
 * Edits a UTF-8 string from routed text and keys and mirrors it into a Text component. Typing,
 * Backspace and SetText all end in Assign, which applies the limit, stores the text, redraws
 * through Refresh and then tells the listeners. Focus comes and goes through OnSelect and
 * OnDeselect.
 */
#include "platform/engine/ui/InputField.h"

#include <cmath>

#include "platform/engine/core/Time.h"
#include "platform/engine/core/Utf8.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Text.h"

namespace engine {
namespace {

// Decodes one UTF-8 sequence at `i`, advancing it; bad bytes decode as U+FFFD.
char32_t Decode(std::string_view s, size_t& i) {
  char32_t cp = 0;
  return Utf8::Next(s, i, cp) ? cp : 0xFFFD;
}

// Latin letters up to U+024F, leaving out the multiplication and division signs at 0xD7 and 0xF7.
bool IsLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x250); }
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

}  // namespace

size_t InputField::CharacterCount(std::string_view utf8) {
  size_t n = 0;
  for (size_t i = 0; i < utf8.size();) {
    Decode(utf8, i);
    ++n;
  }
  return n;
}

// `position` counts characters, so a minus passes only as the first one. Control characters and
// badly encoded bytes are refused for every content type.
bool InputField::Accepts(char32_t c, size_t position) const {
  if (c < 0x20 || c == 0x7F || c == 0xFFFD) return false;
  switch (contentType) {
    case InputContentType::Standard:
    case InputContentType::Password: return true;
    case InputContentType::IntegerNumber: return IsDigit(c) || (c == '-' && position == 0);
    case InputContentType::DecimalNumber:
      return IsDigit(c) || (c == '-' && position == 0) || (c == '.' && text_.find('.') == std::string::npos);
    case InputContentType::Alphanumeric: return IsDigit(c) || IsLetter(c);
    case InputContentType::Name: return IsLetter(c) || c == ' ' || c == '\'' || c == '-';
    case InputContentType::EmailAddress:
      return IsDigit(c) || (c < 0x80 && IsLetter(c)) || c == '@' || c == '.' || c == '_' || c == '-' || c == '+';
  }
  return false;
}

void InputField::SetText(std::string_view text) { Assign(std::string(text), true); }
void InputField::SetTextWithoutNotify(std::string_view text) { Assign(std::string(text), false); }

// Cuts at a character boundary but does not filter by content type, so text set from code may hold
// characters that typing would refuse.
void InputField::Assign(std::string text, bool notify) {
  if (characterLimit > 0 && CharacterCount(text) > size_t(characterLimit)) {
    size_t i = 0;
    for (int n = 0; n < characterLimit; ++n) Decode(text, i);
    text.resize(i);
  }
  bool changed = text != text_;
  text_ = std::move(text);
  Refresh();
  if (!changed || !notify) return;
  // Called on a copy, since a listener may add listeners.
  auto listeners = valueChanged_;
  for (auto& l : listeners)
    if (l) l(text_);
}

void InputField::OnTextInput(std::string_view utf8) {
  if (!focused_ || !IsInteractable()) return;
  std::string next = text_;
  size_t count = CharacterCount(next);
  for (size_t i = 0; i < utf8.size();) {
    size_t start = i;
    char32_t c = Decode(utf8, i);
    if (characterLimit > 0 && count >= size_t(characterLimit)) break;
    std::string saved = text_;
    // Swapped in for each character, so the second dot of a pasted "1.2.3" is refused and "1.23"
    // remains.
    text_ = next;  // Accepts looks at what is already typed
    bool ok = Accepts(c, count);
    text_ = saved;
    if (!ok) continue;
    next.append(utf8.substr(start, i - start));
    ++count;
  }
  Assign(std::move(next), true);
}

void InputField::OnKeyDown(Key key) {
  if (!focused_) return;
  if (key == Key::Backspace && !text_.empty()) {
    // Steps back over continuation bytes, whose top two bits are 10, to the lead byte: for "ç" (C3
    // A7) both bytes go.
    size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) >> 6) == 2) --end;
    Assign(text_.substr(0, end), true);
  } else if (key == Key::Enter) {
    // Goes through the EventSystem so that it forgets the field too; it calls OnDeselect in turn.
    if (EventSystem::HasInstance() && EventSystem::instance()->selected() == this)
      EventSystem::instance()->SetSelected(nullptr);
    else
      OnDeselect();
  }
}

void InputField::OnSelect() {
  focused_ = true;
  Refresh();
}

void InputField::OnDeselect() {
  // Makes the end-edit listeners run once per edit.
  if (!focused_) return;
  focused_ = false;
  Refresh();
  auto listeners = endEdit_;
  for (auto& l : listeners)
    if (l) l(text_);
}

void InputField::LateUpdate() {
  // The caret blinks on real time, so it blinks while the game is paused.
  bool shown = focused_ && std::fmod(Time::unscaledTime(), 1.0f) < 0.5f;
  // Redraws only when the caret flips, twice a second while focused.
  if (shown != caretShown_) {
    caretShown_ = shown;
    Refresh();
  }
}

void InputField::Refresh() {
  if (placeholder) placeholder->SetEnabled(text_.empty() && !focused_);
  if (!textComponent) return;
  // One star per character, not per byte, so an accented letter shows a single star.
  std::string shown = contentType == InputContentType::Password ? std::string(CharacterCount(text_), '*') : text_;
  if (focused_ && caretShown_) shown += "|";
  // What the player typed is theirs: never translated.
  textComponent->translate = false;
  textComponent->text = shown;
}

}  // namespace engine
