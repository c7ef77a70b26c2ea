#pragma once
// The quick messages of an online match: a button that opens the list of
// fixed phrases; choosing one sends its index through the table (every
// client, the sender's too, shows it in that seat's balloon) and keeps the
// button off for 10 s, its label counting the seconds down. No free text.
// Paths: "<chat>" (the button), "<chat>/List/Phrase<i>".

#include <functional>
#include <vector>

#include "platform/engine/core/Component.h"

namespace engine {
class Button;
class Object;
class Text;
}  // namespace engine

namespace truco {

class OnlineTable;

class ChatInline : public engine::Component {
 public:
  static constexpr double kLimitSeconds = 10;

  engine::Button* chatInlineButton = nullptr;
  engine::Text* chatInlineLabel = nullptr;
  engine::Object* chatList = nullptr;
  std::vector<engine::Button*> buttons;
  // Where a phrase goes; unset, it goes to `table`.
  std::function<bool(int phrase)> send;
  OnlineTable* table = nullptr;

  // The button and its list (hidden), on `parent`.
  static ChatInline* Build(engine::Object* parent);

  void OnClickChatInline();
  void OnClickChat(int index);
  // Seconds before the next phrase may be sent (0: now).
  double Remaining() const;
  void Update() override;

 private:
  double blockedUntil_ = -1;
};

}  // namespace truco
