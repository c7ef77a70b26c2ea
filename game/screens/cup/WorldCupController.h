#pragma once
// The cup panel of the menu: the start panel, the settings panel (the
// variant, cycled), the bracket of sixteen teams lit by how far each got,
// and the reward panel. Starting the cup tells the server (which grants the
// prize pack only for a cup it saw start); each cup match is a 2x2 best of
// 3 in the cup's variant; back in the menu the bracket advances (CupBracket).
// A won cup's reward is the server's grant of one cup pack.
// Paths: "Cup/Start/StartCup", "Cup/Settings/Modalidade", "Cup/Settings/Confirm",
// "Cup/Settings/Return", "Cup/League/StartGame", "Cup/League/Reset",
// "Cup/League/Reward", "Cup/League/Team<N>", "Cup/Reward/Get", "Cup/Back".

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "game/cup/CupBracket.h"
#include "platform/engine/core/Component.h"

namespace engine {
class Object;
class Text;
class Image;
}  // namespace engine

namespace truco {

class WorldCupController : public engine::Component {
 public:
  static inline WorldCupController* instance = nullptr;
  // "TRUCO PAULISTA\nBARALHO SUJO" (1), "... LIMPO" (2), "TRUCO\nMINEIRO" (3).
  static std::string ModalidadeText(int variant);

  // The panel, hidden, under `canvas`; coin: the bot matches' coin (0 or 1).
  static WorldCupController* Build(engine::Object* canvas, CupBracket::CoinFlip coin);
  // Opens the match screen; unset, loads it directly.
  std::function<void(const std::string&)> loadScreen;

  void Open();
  void CheckCup();
  void OnButtonStartCup();
  void OnButtonChangeModalidade();
  void OnButtonConfirmSettings();
  void OnButtonReturnSettings();
  void OnButtonStartGame();
  void OnButtonResetCampeonato();
  void OnButtonOpenReward();
  void OnButtonGetReward();
  void OnButtonBack();

  void OnDestroy() override;

  bool rewardGet = false;
  bool rewardPending = false;
  std::string lastError;
  engine::Object* panelStartWorldCup = nullptr;
  engine::Object* panelOpcoes = nullptr;
  engine::Object* panelWorldCupLeague = nullptr;
  engine::Object* panelReward = nullptr;
  engine::Object* btnStartGame = nullptr;
  engine::Object* btnResetGame = nullptr;
  engine::Object* btnGetReward = nullptr;
  engine::Text* txtModalidade = nullptr;
  engine::Text* txtRound = nullptr;
  std::array<engine::Image*, CupBracket::kTeams> teams{};
  engine::Color clrOn = engine::Color::Rgb8(236, 196, 96);
  engine::Color clrOff = engine::Color::Rgb8(70, 60, 52);

 private:
  void ShowOnly(engine::Object* panel);
  void ProcessImages();
  void CheckEndCup();

  std::unique_ptr<CupBracket> bracket_;
};

}  // namespace truco
