#pragma once
// The yes/no question shared by every screen (it survives screen loads).
// Each of its three buttons clicks, fades the menu out and runs its action;
// the back key answers with the close button, or "no" when it is hidden.

#include <functional>
#include <string>

#include "platform/engine/core/Singleton.h"

namespace engine {
class Button;
class Object;
class Text;
}  // namespace engine

namespace truco {

class YesNoMenu : public engine::SingletonPersistance<YesNoMenu> {
 public:
  engine::Object* panel = nullptr;  // the backdrop
  engine::Text* title = nullptr;
  engine::Text* description = nullptr;
  engine::Button* yes = nullptr;
  engine::Button* no = nullptr;
  engine::Button* close = nullptr;
  std::function<void()> onYes, onNo, onClose;

  static YesNoMenu* Instance();
  static YesNoMenu* Spawn();

  static void Show(const std::string& title, const std::string& description, std::function<void()> onYes,
                   std::function<void()> onNo = {}, std::function<void()> onClose = {}, bool hideClose = false);
  static bool IsShowing();

  void OnButtonYes() { Answer(onYes); }
  void OnButtonNo() { Answer(onNo); }
  void OnButtonClose() { Answer(onClose); }

 protected:
  void AwakeSingleton() override;
  void OnDestroy() override;

 private:
  void Answer(const std::function<void()>& action);
  int backListener_ = 0;
};

}  // namespace truco
