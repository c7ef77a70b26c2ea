/*
 * Keeps one dialog object and refills it for each message, so a new message replaces the text,
 * close action and options of the last. Show goes through Instance, which builds the dialog if
 * needed, and ShowMessage first checks the stored choice for that text. The continue button and
 * the back key both end in OnButtonContinue, which may call Hide to fade the popup and run the
 * close action.
 */
#include "game/screens/MessageManager.h"

#include "game/audio/SoundController.h"
#include "game/screens/FadePanel.h"
#include "game/screens/UiBuilder.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"

namespace truco {

using engine::Object;

namespace {
constexpr int kSortingOrder = 900;
}

std::uint32_t MessageManager::TextHash(const std::string& text) {
  std::uint32_t h = 2166136261u;
  // Reading bytes as unsigned keeps those above 127, as in accented letters, from being
  // sign-extended before the xor. The multiplication wraps modulo 2^32, which the hash relies on.
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// The key depends on the exact text, so rewording or translating a message makes it appear again
// for players who had silenced it.
std::string MessageManager::DontShowAgainKey(const std::string& message) {
  return "dontShowAgain_" + std::to_string(TextHash(message));
}

MessageManager* MessageManager::Instance() {
  if (MessageManager* m = instance()) return m;
  return Spawn();
}

MessageManager* MessageManager::Spawn() {
  Object* layer = UiBuilder::Layer("MessageManager", kSortingOrder);
  Object* background = UiBuilder::Backdrop(layer);
  engine::Image* panel = UiBuilder::Panel(background, "Panel", {1000, 520});
  Object* p = panel->gameObject();
  engine::Text* text = UiBuilder::Label(p, "Title", "", 44, {860, 260});
  text->gameObject()->rectTransform().anchoredPosition = {0, 70};
  engine::Toggle* toggle = UiBuilder::CheckBox(p, "DontShowAgain", "Não mostrar novamente", {520, 56});
  toggle->gameObject()->rectTransform().anchoredPosition = {0, -90};
  engine::Button* button = UiBuilder::MakeButton(p, "Continue", "Continuar", UiColors::Green(), {360, 100});
  button->gameObject()->rectTransform().anchoredPosition = {0, -185};

  // References go in before the component wakes, so its set-up sees them.
  layer->SetActive(false);
  auto* m = layer->AddComponent<MessageManager>();
  m->popup = background;
  m->title = text;
  m->continueButton = button;
  m->dontShowAgainToggle = toggle;
  background->SetActive(false);
  layer->SetActive(true);
  return m->IsDuplicate() ? instance() : m;
}

void MessageManager::AwakeSingleton() {
  backListener_ = engine::EventSystem::instance()->AddBackListener([this] {
    // Returning false lets the key press go on to other listeners when the dialog is closed,
    // fading out or has its button hidden.
    if (!IsShowing() || !continueButton || !continueButton->gameObject()->activeSelf()) return false;
    OnButtonContinue();
    return true;
  }, engine::EventSystem::kDialogPriority);
  if (continueButton) continueButton->AddListener([this] { OnButtonContinue(); });
  if (dontShowAgainToggle)
    dontShowAgainToggle->AddListener([this](bool on) {
      // The choice is stored at each change of the box, not on closing, so unticking it undoes it.
      // An empty key means the message was shown without the option.
      if (!toggleKey_.empty()) Prefs::SetBool(toggleKey_, on);
    });
}

void MessageManager::OnDestroy() {
  if (backListener_ && engine::EventSystem::HasInstance()) engine::EventSystem::instance()->RemoveBackListener(backListener_);
  Singleton<MessageManager>::OnDestroy();
}

void MessageManager::Show(const std::string& message, MessageOptions options) {
  Instance()->ShowMessage(message, std::move(options));
}

void MessageManager::ShowMessage(const std::string& message, MessageOptions options) {
  const std::string key = DontShowAgainKey(message);
  // A silenced message leaves here before anything changes, and its onclose is not run.
  if (options.dontShowAgain && Prefs::GetBool(key, false)) return;
  if (!options.buttonText.empty() && continueButton)
    if (auto* label = continueButton->gameObject()->Find("Text")) label->GetComponent<engine::Text>()->text = options.buttonText;
  if (title) title->text = message;
  onClose = std::move(options.onclose);
  autoClose = options.autoClose;
  toggleKey_ = options.dontShowAgain ? key : std::string();
  if (dontShowAgainToggle) {
    // Set without notifying, because toggleKey_ already holds this message's key and the listener
    // would write false under it.
    dontShowAgainToggle->SetIsOnWithoutNotify(false);
    dontShowAgainToggle->gameObject()->SetActive(options.dontShowAgain);
  }
  if (continueButton) continueButton->gameObject()->SetActive(!options.hideClose);
  FadePanel::FadeIn(popup, true, 0);
}

void MessageManager::OnButtonContinue() {
  SoundController::Play(GameSounds::clickNormal);
  // With autoClose off the button only clicks, and the dialog stays until Hide is called.
  if (autoClose) Hide();
}

void MessageManager::Hide() {
  MessageManager* m = instance();
  if (!m) return;
  FadePanel::FadeOut(m->popup, true);
  // Runs a copy, so an action that shows another message can replace onClose while it is still
  // running.
  if (auto action = m->onClose) action();
}

bool MessageManager::IsShowing() {
  MessageManager* m = instance();
  return m && m->popup && m->popup->activeSelf() && !FadePanel::IsFadingOut(m->popup);
}

}  // namespace truco
