#pragma once
// A one-line text entry. A click gives it the keyboard; typed text is
// filtered by the content type and cut at the character limit (counted in
// characters, not bytes, so "ç" is one). Backspace removes one character,
// Enter or a click elsewhere ends the edit, Escape drops the focus.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/ui/PointerHandler.h"

namespace engine {

class Graphic;
class Text;

enum class InputContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password };

class InputField : public PointerHandler {
 public:
  Text* textComponent = nullptr;
  Graphic* placeholder = nullptr;  // shown while the text is empty
  int characterLimit = 0;          // 0: none
  InputContentType contentType = InputContentType::Standard;

  const std::string& text() const { return text_; }
  void SetText(std::string_view text);
  void SetTextWithoutNotify(std::string_view text);
  bool isFocused() const { return focused_; }

  void AddValueChangedListener(std::function<void(const std::string&)> l) { valueChanged_.push_back(std::move(l)); }
  void AddEndEditListener(std::function<void(const std::string&)> l) { endEdit_.push_back(std::move(l)); }

  bool WantsKeyboard() const override { return true; }
  void OnSelect() override;
  void OnDeselect() override;
  void OnTextInput(std::string_view utf8) override;
  void OnKeyDown(Key key) override;
  void Awake() override { Refresh(); }
  void LateUpdate() override;

  static size_t CharacterCount(std::string_view utf8);

 private:
  bool Accepts(char32_t c, size_t position) const;
  void Assign(std::string text, bool notify);
  void Refresh();

  std::string text_;
  bool focused_ = false;
  bool caretShown_ = false;
  std::vector<std::function<void(const std::string&)>> valueChanged_, endEdit_;
};

}  // namespace engine
