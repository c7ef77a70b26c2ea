#pragma once
// Pins a screen text to one translatable key and shows its translation in
// capitals (a title, a button's label): the text found on the element the
// first time, or `key` when set beforehand. The language may change while it
// is on show: the manager updates every registered one.

#include <string>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"

namespace engine {
class Text;
}

namespace truco {

class LocalizedText : public engine::Component {
 public:
  std::string key;

  void OnEnable() override { UpdateUI(); }
  void UpdateUI();
  // The text first found on the element.
  const std::string& GetKey() const { return originalText_; }

 private:
  void Initialise();

  std::string originalText_;
  engine::Ref<engine::Text> text_;
  bool registered_ = false;
};

}  // namespace truco
