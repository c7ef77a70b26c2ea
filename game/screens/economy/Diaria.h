#pragma once
// The daily reward panel: five day buttons (100 to 300 coins) and the
// collect button. What is due is the server's answer (its clock, its record
// of the last claim), asked when the panel starts and every 6 seconds; the
// panel shows while a reward is ready. Collecting is a claim the server pays
// or refuses. Main thread only. Paths: "Daily/Panel/Day1" .. "Day5", "Daily/Panel/Collect".

#include <array>
#include <string>

#include "platform/engine/core/Component.h"

namespace engine {
class Object;
class Button;
class Text;
}  // namespace engine

namespace truco {

class Diaria : public engine::Component {
 public:
  static constexpr float kCheckSeconds = 6;
  static inline Diaria* instance = nullptr;
  static Diaria* Build(engine::Object* canvas);

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void Check();
  void btClick();

  bool loaded = false;
  bool ready = false;
  bool claiming = false;
  int day = 0;
  std::string lastError;
  engine::Object* interfaceUI = nullptr;
  engine::Button* btCollect = nullptr;
  std::array<engine::Button*, 5> dias{};
  std::array<engine::Text*, 5> txtValor{};

 private:
  void UpdateUI();
  float untilCheck_ = 0;
  bool asking_ = false;
};

}  // namespace truco
