#pragma once
// One device at a time per account. After every sign-in the account's
// device is compared with this one; when it is another, the panel asks to
// move the account here (declining signs out), and the move unlinks the old
// device and links this one, which ends the old device's sessions on the
// backend. The watch asks the backend every 5 seconds while signed in: a
// device whose session was ended, or whose account names another device,
// signs out once and says why. Survives screen loads. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "platform/engine/core/Singleton.h"
#include "platform/engine/core/Task.h"

namespace engine {
class Button;
class Object;
}  // namespace engine

namespace truco {

class UniqueDeviceLinkingPanel : public engine::SingletonPersistance<UniqueDeviceLinkingPanel> {
 public:
  static constexpr const char* Tag = "UniqueDeviceLinkingPanel";
  static constexpr const char* kQuestion =
      "Sua conta está conectada em outro aparelho. Deseja usá-la neste aparelho? O outro será desconectado.";
  static constexpr const char* kSignedOutText = "Novo dispositivo conectado. É permitido somente um por vez.";
  static constexpr double kWatchSeconds = 5;

  engine::Object* ui = nullptr;  // the backdrop
  engine::Button* confirm = nullptr;
  engine::Button* close = nullptr;
  engine::Button* no = nullptr;
  bool clickedConfirm = false;
  bool declined = false;
  std::optional<bool> isNewDevice;
  std::string oldId;
  // The device step after the last sign-in has finished.
  bool uniqueDeviceProcessed = false;
  // Stands for the platform's unique identifier when set (tests stand for
  // two devices in one process).
  std::function<std::string()> deviceIdentifier;

  static UniqueDeviceLinkingPanel* Instance();
  static UniqueDeviceLinkingPanel* Spawn();

  static std::string GetDeviceAndroidDeviceId();
  static std::string GetAndroidDeviceIdGuest();

  engine::Task ProcessingUniqueDevice();
  void Show();
  void Hide();
  void OnClickConfirm();
  void OnClickClose();

 protected:
  void AwakeSingleton() override;

 private:
  engine::Task LinkingNewDevice();
  engine::Task Checking();
  void SignOutMoved();
  bool askInFlight_ = false;
};

}  // namespace truco
