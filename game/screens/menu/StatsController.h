#pragma once
// The profile panel of the menu: avatar and portrait frame, nickname with
// its change, level badge, experience bar, coins, the team's avatars and the
// ranking button. Every refresh starts the level-up check, which waits a
// second and then stores the new level and shows one panel from the old to
// the new level however many were gained. A refresh during that second
// replaces the waiting check, so a level-up is stored and shown once.
// A new name is stored on the device only once the backend has taken it
// (signed in), so the two never differ; its refusal is shown in words.
// Main thread only.

#include <string>

#include "platform/engine/core/Singleton.h"
#include "platform/engine/core/Task.h"
#include "platform/engine/ui/Sprite.h"

namespace engine {
class Button;
class Image;
class InputField;
class Object;
class Slider;
class Text;
}  // namespace engine

namespace truco {

class StatsController : public engine::Singleton<StatsController> {
 public:
  static constexpr int kMinNameLength = 3;
  static constexpr int kMaxNameLength = 20;
  static constexpr double kNameAnswerSeconds = 15;

  engine::Image* imgPortrait = nullptr;
  engine::Image* imgPerfil = nullptr;
  engine::Image* imgPlayer01 = nullptr;
  engine::Image* imgPlayer02 = nullptr;
  engine::Image* imgPlayer03 = nullptr;
  engine::Image* imgLevel = nullptr;
  engine::Image* imgLevelTopMenu = nullptr;
  engine::Slider* sldNivel = nullptr;
  engine::Text* txtExperience = nullptr;
  engine::Text* txtScore = nullptr;
  engine::Text* txtLevel = nullptr;
  engine::Text* txtPlayerName = nullptr;
  engine::Text* txtCoins = nullptr;
  engine::InputField* inputName = nullptr;
  engine::Button* changeNameButton = nullptr;
  engine::Button* rankingButton = nullptr;
  int desclevel = 1;
  int descpoints = 0;
  // Level-up panels shown since the screen was built (one per rise).
  int levelUpsShown = 0;

  static StatsController* Build(engine::Object* panel);

  void Start() override;

  void CheckCoins();
  void LoadPerfilImage();
  void InstantiateUpLevel(int oldLevel, int newLevel);
  void OnButtonOpenPerfil();
  void OnButtonChangeName();
  // Empty when the name may be asked for, else why not.
  static std::string ValidateName(const std::string& name);
  bool changingName() const { return changingName_; }

 private:
  engine::Task LoadExperienceController();
  engine::Task ChangeName(std::string name);
  engine::TaskHandle levelCheck_;
  bool changingName_ = false;
};

}  // namespace truco
