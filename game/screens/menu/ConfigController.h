#pragma once
// The settings panel: the sound switch and the master volume, the links of a
// guest account to Facebook or Google, sign-out and quit, the contact and
// review buttons, the profile shortcut and the build version. The sound
// switch is applied and uploaded at once; the volume is applied at once and
// uploaded once the slider has rested a moment (one upload for a drag), or
// when the panel closes before that. Ten taps on the version open the
// test screen. Main thread only.

#include <functional>

#include "platform/engine/core/Singleton.h"
#include "platform/engine/core/Task.h"

namespace engine {
class Button;
class Object;
class Slider;
class Text;
class Toggle;
}  // namespace engine

namespace truco {

class ConfigController : public engine::Singleton<ConfigController> {
 public:
  static constexpr int kTapsToTestSuite = 10;
  // How long the volume slider rests before its value is uploaded.
  static constexpr double kVolumeUploadSeconds = 1.0;

  engine::Text* txtVersion = nullptr;
  engine::Button* contact = nullptr;
  engine::Button* contactForm = nullptr;
  engine::Button* buttonReviewUs = nullptr;
  engine::Button* buttonVersion = nullptr;
  engine::Button* connectFacebook = nullptr;
  engine::Button* connectGoogle = nullptr;
  engine::Toggle* soundOn = nullptr;
  engine::Slider* sliderVolume = nullptr;
  engine::Object* worldCup = nullptr;  // a debug control
  int test = 0;

  // The test screen the tenth tap opens (the ads service's, when it has one).
  static inline std::function<void()> openTestSuite;

  // The panel's objects, under `panel`, with the controller on it.
  static ConfigController* Build(engine::Object* panel);

  void Start() override;
  void OnDisable() override;

  void UpdateUI();
  void OnToggleSound(bool isOn);
  void OnSliderVolume(float volume);
  // Uploads a volume change not uploaded yet.
  void FlushVolume();
  void OnClickQuit();
  void OnClickLogout();
  void OnClickPerfil();
  void OnClickConnectFB();
  void OnClickConnectGoogle();
  void OnButtonContact();
  void OnButtonContactForm();
  void OnButtonReviewUs();
  void OnButtonVersion();

 private:
  engine::Task FirstRun();
  engine::Task UploadingVolume();
  engine::TaskHandle volumeUpload_;
  bool volumePending_ = false;
  // Set while UpdateUI moves the controls, so their listeners do not count it.
  bool updating_ = false;
};

}  // namespace truco
