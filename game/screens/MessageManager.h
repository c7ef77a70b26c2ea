#pragma once
// The one-button message dialog, shared by every screen (it survives screen
// loads). A message shown with "do not show again" offers a check box; once
// the player ticks it, that same text asked with the flag never opens again
// (the choice is kept in the local store under a hash of the text). The back
// key presses the continue button while the dialog shows it.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/core/Singleton.h"

namespace engine {
class Button;
class Object;
class Text;
class Toggle;
}  // namespace engine

namespace truco {

struct MessageOptions {
  std::function<void()> onclose;
  bool dontShowAgain = false;
  bool autoClose = true;
  std::string buttonText;  // empty keeps the current label
  bool hideClose = false;
};

class MessageManager : public engine::SingletonPersistance<MessageManager> {
 public:
  engine::Object* popup = nullptr;  // the backdrop
  engine::Text* title = nullptr;
  engine::Button* continueButton = nullptr;
  engine::Toggle* dontShowAgainToggle = nullptr;
  std::function<void()> onClose;
  bool autoClose = true;

  // The instance, made (with its popup) when there is none.
  static MessageManager* Instance();
  static MessageManager* Spawn();

  static void Show(const std::string& message, MessageOptions options = {});
  static void Hide();
  static bool IsShowing();

  // The store key of the "do not show again" choice for a message text.
  static std::string DontShowAgainKey(const std::string& message);
  // 32-bit FNV-1a over the UTF-8 bytes: the same on every run and machine.
  static std::uint32_t TextHash(const std::string& text);

  void OnButtonContinue();

 protected:
  void AwakeSingleton() override;
  void OnDestroy() override;

 private:
  void ShowMessage(const std::string& message, MessageOptions options);
  std::string toggleKey_;
  int backListener_ = 0;
};

}  // namespace truco
