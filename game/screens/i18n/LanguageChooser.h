#pragma once
// The settings' language row: a caption and one chip per language the game
// offers, each named in its own language, the chosen one lit. A press stores
// the choice (LocalizationManager::SetLanguage), lights its chip and, when
// signed in, tells the backend; every text on screen follows at the next frame.

#include "platform/engine/core/Component.h"

namespace engine {
class Image;
class Object;
}  // namespace engine

namespace truco {

enum class SystemLanguage : int;

class LanguageChooser : public engine::Component {
 public:
  // Fills `row` (about 600 x 90) with the caption and the chips.
  static LanguageChooser* Build(engine::Object* row);

  void OnEnable() override { UpdateUI(); }
  void UpdateUI();
  void OnChoose(SystemLanguage language);

 private:
  engine::Image* chips_[3] = {};
};

}  // namespace truco
