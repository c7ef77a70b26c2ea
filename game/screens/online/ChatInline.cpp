/*
 * Puts a button with a list of fixed phrases on the screen and limits how often one can be sent.
 * The main button opens and closes the list; a phrase button closes it and passes on its index. A
 * successful send sets blockedUntil_, from which Remaining, and through it Update, derives the
 * button's state and the countdown.
 */
#include "game/screens/online/ChatInline.h"

#include <cmath>
#include <string>

#include "game/audio/SoundController.h"
#include "game/online/OnlineTable.h"
#include "game/online/QuickPhrases.h"
#include "game/screens/UiBuilder.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Time.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

ChatInline* ChatInline::Build(engine::Object* parent) {
  engine::Button* button = UiBuilder::MakeButton(parent, "Chat", "Mensagens", UiColors::Blue(), {300, 96});
  engine::Object* o = button->gameObject();
  auto* chat = o->AddComponent<ChatInline>();
  chat->chatInlineButton = button;
  chat->chatInlineLabel = o->Find("Text")->GetComponent<engine::Text>();
  button->AddListener([chat] { chat->OnClickChatInline(); });
  engine::Object* list = UiBuilder::Panel(o, "List", {520, 80.f * float(QuickPhrases::Count()) + 40})->gameObject();
  // The offset is half the list's height plus 60, so the lower edge stays put however many phrases
  // there are. Six phrases make it 520 high, centred at 320, with its edge at 60.
  list->rectTransform().anchoredPosition = {-110, 60 + 40.f * float(QuickPhrases::Count()) + 20};
  for (int i = 0; i < QuickPhrases::Count(); ++i) {
    engine::Button* phrase = UiBuilder::MakeButton(list, "Phrase" + std::to_string(i), std::string(QuickPhrases::Get(i)),
                                                   engine::Color::Rgb8(111, 65, 44), {480, 70});
    // Rows are 80 apart and centred on the panel: six phrases run from 200 down to -200.
    phrase->gameObject()->rectTransform().anchoredPosition = {0, 40.f * float(QuickPhrases::Count() - 1) - 80.f * float(i)};
    phrase->AddListener([chat, i] { chat->OnClickChat(i); });
    chat->buttons.push_back(phrase);
  }
  chat->chatList = list;
  list->SetActive(false);
  return chat;
}

void ChatInline::OnClickChatInline() {
  SoundController::Play(GameSounds::clickNormal);
  if (chatList) chatList->SetActive(!chatList->activeSelf());
}

void ChatInline::OnClickChat(int index) {
  SoundController::Play(GameSounds::clickNormal);
  if (chatList) chatList->SetActive(false);
  // Tested here too, because the wait switches off only the main button, not the phrase buttons.
  if (Remaining() > 0 || !QuickPhrases::Valid(index)) return;
  const bool sent = send ? send(index) : (table && table->SendChat(index));
  // A phrase that wasn't taken starts no wait, so the player can try again at once.
  if (!sent) return;
  blockedUntil_ = engine::Time::time() + kLimitSeconds;
  if (chatInlineButton) chatInlineButton->interactable = false;
}

double ChatInline::Remaining() const { return std::max(0.0, blockedUntil_ - double(engine::Time::time())); }

void ChatInline::Update() {
  // Rounded up for the label: 9.2 seconds read "10 s" and 0.3 still "1 s", so "0 s" doesn't
  // appear.
  const double left = Remaining();
  if (chatInlineButton) chatInlineButton->interactable = left <= 0;
  if (chatInlineLabel)
    chatInlineLabel->text = left > 0 ? std::to_string(int(std::ceil(left))) + " s" : std::string("Mensagens");
}

}  // namespace truco
