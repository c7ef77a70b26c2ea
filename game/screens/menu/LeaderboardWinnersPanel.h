#pragma once
// After a sign-in: a player among last week's first three is told of the
// prize. The prize is paid by the server, once per account and week; the
// panel and the coins popup show what the server paid, and the device's
// balance becomes the server's. A player already paid this week, or not among
// the first three, sees nothing. Every wait has a limit. Main thread only.

#include <cstdint>

#include "platform/engine/core/Singleton.h"
#include "platform/engine/core/Task.h"

namespace engine {
class Button;
class Object;
class Text;
}  // namespace engine

namespace truco {

class LeaderboardWinnersPanel : public engine::Singleton<LeaderboardWinnersPanel> {
 public:
  static constexpr const char* kName = "LeaderboardWinners";
  static constexpr double kWaitSeconds = 20;
  static constexpr std::int64_t Prizes[3] = {2000, 1000, 500};

  engine::Object* panel = nullptr;
  engine::Button* buttonContinue = nullptr;
  engine::Button* takePrize = nullptr;
  engine::Text* takePrizeText = nullptr;
  engine::Text* txtPlace = nullptr;
  // What the last check found (-1 before it ends).
  std::int64_t lastPaid = -1;
  bool checking = false;

  static LeaderboardWinnersPanel* Build(engine::Object* canvas);
  static std::int64_t GetPrizeWinners(int index);

  void Check();
  void ShowWin(int place, std::int64_t amount);
  void ShowNotWin();
  void Hide();
  void OnButtonRetreivePrize();
  void OnButtonContinue();

 private:
  engine::Task CheckingWinners();
  engine::Task TakingPrize();
  // Grows by `amount` and back within `time`, `times` times (-1: until stopped).
  engine::Task Pulse(float amount, float time, int times);
  engine::TaskHandle pulse_;
};

}  // namespace truco
