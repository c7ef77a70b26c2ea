#pragma once
// The free-coin refill: a countdown ("hh:mm:ss") to the next 150 coins and
// the collect button once it reaches zero. The remaining time is the
// server's (asked when the panel is shown); collecting is a claim the server
// pays or refuses, and its answer restarts the countdown. Main thread only.
// Paths: "FreeCoins/Panel/Timer", "FreeCoins/Panel/Collect".

#include <string>

#include "platform/engine/core/Component.h"

namespace engine {
class Object;
class Text;
}  // namespace engine

namespace truco {

class RechargeFreeCoin : public engine::Component {
 public:
  static inline RechargeFreeCoin* instance = nullptr;
  static RechargeFreeCoin* Build(engine::Object* canvas);

  void Show();
  void Update() override;
  void OnDestroy() override;
  void OnClickCollect();
  static std::string TimerText(double seconds);

  int totalSeconds = 14400;
  double remainTime = -1;  // unknown until the server answers
  bool claiming = false;
  std::string lastError;
  engine::Object* panel = nullptr;
  engine::Text* timer = nullptr;
  engine::Object* collect = nullptr;
};

}  // namespace truco
