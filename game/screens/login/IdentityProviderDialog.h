#pragma once
// The identity provider's question shown in the window: the provider names
// itself ("the local identity provider") and the service asking (Facebook or
// Google), lists the accounts it knows to pick one, and takes a new name to
// make one; cancel gives the sign-in up. Installed as the social services'
// asker by the windowed game. Survives screen loads. Main thread only.

#include <string>

#include "platform/engine/core/Singleton.h"
#include "platform/social/AccountPrompt.h"

namespace engine {
class Button;
class InputField;
class Object;
class Text;
}  // namespace engine

namespace truco {

class IdentityProviderDialog : public engine::SingletonPersistance<IdentityProviderDialog> {
 public:
  static constexpr int kShownAccounts = 6;

  engine::Object* panel = nullptr;  // the backdrop
  engine::Text* title = nullptr;
  engine::Text* status = nullptr;
  engine::InputField* nameField = nullptr;
  engine::Object* accountList = nullptr;

  static IdentityProviderDialog* Instance();
  static IdentityProviderDialog* Spawn();
  // Makes this dialog the social services' asker.
  static void Install();

  void Ask(const social::AccountQuestion& question, social::AccountPrompt::Answer answer);
  bool IsShowing() const;
  void Choose(const std::string& name, bool create);
  void Cancel();

 private:
  social::AccountPrompt::Answer answer_;
};

}  // namespace truco
