#pragma once
// The match screen's elements without their art: every text, picture, panel
// and button the rules show or hide, as engine objects named after their
// role under one "Interface" object, so the screen that draws them only adds
// looks. Also the display operations the view calls and the seam to the
// sound controller (silent unless a sink is set). Not a component: the
// match screen's composition (MatchScene) owns it beside its context, and
// the view sets it up when the screen starts. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"

namespace engine {
class Object;
class Image;
class Text;
class Button;
}  // namespace engine

namespace truco {

class TrucoController;
class PanelMaoOnze;
enum GameSounds : int;

class InterfaceController {
 public:
  // Trick and game marker pictures by name (the view sets them).
  static constexpr const char* kBtnBlack = "btnBlack";
  static constexpr const char* kBtnYellow = "btnYellow";
  static constexpr const char* kBtnBlue = "btnBlue";
  static constexpr const char* kBtnRed = "btnRed";

  engine::Text* txtTentoPartidaBlue = nullptr;
  engine::Text* txtTentoPartidaRed = nullptr;
  std::array<engine::Image*, 3> imgVencedorRodada{};
  std::array<engine::Image*, 5> imgJogos{};
  engine::Button* btnTrucar = nullptr;
  engine::Text* txtTrucar = nullptr;
  engine::Button* btnCobrir = nullptr;
  engine::Text* txtCobrir = nullptr;
  engine::Button* btnCorrer = nullptr;
  engine::Button* btnSinais = nullptr;
  engine::Object* panelSinais = nullptr;
  std::vector<engine::Button*> sinaisButtons;  // signal ids 1..4
  engine::Object* panelTrucar = nullptr;
  engine::Button* btnAceitarTruco = nullptr;
  engine::Button* btnCorrerTruco = nullptr;
  engine::Button* btnAumentarTento = nullptr;
  engine::Object* panelTrucarPco = nullptr;
  engine::Button* btnAceitarTrucoPco = nullptr;
  engine::Button* btnNegarTrucoPco = nullptr;
  engine::Object* panelInvisible = nullptr;
  engine::Object* panelWaitingTruco = nullptr;
  engine::Object* panelOnze = nullptr;
  engine::Button* panelOnzeButton01 = nullptr;  // play
  engine::Button* panelOnzeButton02 = nullptr;  // refuse
  engine::Text* txtMaoDezOnze = nullptr;
  engine::Object* panelOnzeVira = nullptr;
  engine::Image* imgOnzeVira = nullptr;
  engine::Object* panelWaitingOnze = nullptr;
  std::vector<PanelMaoOnze*> maosDeOnze;
  engine::Ref<engine::Object> messageInstantiated;
  engine::Object* panelExitGame = nullptr;
  engine::Object* panelEndGame = nullptr;
  engine::Button* btnRevanche = nullptr;
  engine::Text* txtEndGameWin = nullptr;
  engine::Text* txtEndGameLose = nullptr;
  engine::Image* imgAvatar = nullptr;
  engine::Object* panelEndGameReward = nullptr;
  engine::Text* txtGoldReward = nullptr;
  engine::Text* txtExpReward = nullptr;
  engine::Image* imageGoldReward = nullptr;
  engine::Image* imageXpReward = nullptr;
  engine::Object* rateUsPanel = nullptr;
  engine::Object* canvasPlayerHand = nullptr;
  engine::Color clrWhite = engine::Color::White();
  engine::Color clrYellow = engine::Color::Yellow();
  engine::Color clrBlue = engine::Color::Rgb8(40, 110, 230);
  engine::Color clrRed = engine::Color::Rgb8(220, 40, 40);

  TrucoController* trucoController = nullptr;
  // Where sounds and voices go; nothing plays while unset (headless).
  std::function<void(GameSounds)> soundSink;
  std::function<void(int seat, int voiceLine)> voiceSink;

  // Builds every element under `canvas`.
  static std::shared_ptr<InterfaceController> Build(engine::Object* canvas);

  // The elements as a match starts: controls off, markers empty, the games
  // of the best-of shown. The view calls it as the screen starts.
  void Reset();
  // The "Interface" object every element is made under.
  engine::Object* gameObject() const { return root_; }

  void CheckJogos();
  void SendMessageNotification(const std::string& message);
  void SetTextTrucar(const std::string& text);
  void PlaySound(GameSounds sound);
  void PlayVoice(int seat, int voiceLine);

  const std::string& notificationText() const { return lastNotification_; }
  long soundsPlayed() const { return soundsPlayed_; }

 private:
  std::string lastNotification_;
  long soundsPlayed_ = 0;
  engine::Object* canvas_ = nullptr;
  engine::Object* root_ = nullptr;
};

}  // namespace truco
