/*
 * Keeps one shared question dialog and reuses it for each call. Show fills in the texts and the
 * three actions, then fades the panel in; a button or the back key leads to Answer, which fades it
 * out and runs the matching action. Spawn builds the object tree once, and AwakeSingleton connects
 * the buttons, so the fields must be set before the component wakes.
 */
#include "game/screens/YesNoMenu.h"

#include "game/audio/SoundController.h"
#include "game/screens/FadePanel.h"
#include "game/screens/UiBuilder.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;

namespace {
constexpr int kSortingOrder = 910;
}

YesNoMenu* YesNoMenu::Instance() {
  if (YesNoMenu* m = instance()) return m;
  return Spawn();
}

YesNoMenu* YesNoMenu::Spawn() {
  Object* layer = UiBuilder::Layer("YesNoMenu", kSortingOrder);
  Object* background = UiBuilder::Backdrop(layer);
  Object* p = UiBuilder::Panel(background, "Panel", {1060, 600})->gameObject();
  engine::Text* titleText = UiBuilder::Label(p, "Title", "", 52, {900, 90}, UiColors::Gold(), true);
  titleText->gameObject()->rectTransform().anchoredPosition = {0, 200};
  engine::Text* desc = UiBuilder::Label(p, "Description", "", 38, {900, 220});
  desc->gameObject()->rectTransform().anchoredPosition = {0, 30};
  engine::Button* yesButton = UiBuilder::MakeButton(p, "Yes", "Sim", UiColors::Green(), {320, 104});
  yesButton->gameObject()->rectTransform().anchoredPosition = {-190, -190};
  engine::Button* noButton = UiBuilder::MakeButton(p, "No", "Não", UiColors::Red(), {320, 104});
  noButton->gameObject()->rectTransform().anchoredPosition = {190, -190};
  engine::Button* closeButton = UiBuilder::MakeButton(p, "Close", "X", UiColors::Gray(), {76, 76});
  UiBuilder::Place(closeButton->gameObject(), {1, 1}, {-30, -30}, {76, 76});

  // The layer is switched off while the component is added and its fields are filled, and switched
  // on again at the end. AwakeSingleton then finds the three buttons; waking earlier, it would see
  // null pointers and connect nothing. The background stays off, so a new menu does not count as
  // showing.
  layer->SetActive(false);
  auto* m = layer->AddComponent<YesNoMenu>();
  m->panel = background;
  m->title = titleText;
  m->description = desc;
  m->yes = yesButton;
  m->no = noButton;
  m->close = closeButton;
  background->SetActive(false);
  layer->SetActive(true);
  // If another menu is already registered, callers get that one and not the copy.
  return m->IsDuplicate() ? instance() : m;
}

void YesNoMenu::AwakeSingleton() {
  backListener_ = engine::EventSystem::instance()->AddBackListener([this] {
    // Returning false leaves the key to other listeners; true marks it as used.
    if (!IsShowing()) return false;
    if (close && close->gameObject()->activeSelf()) OnButtonClose();
    else OnButtonNo();
    return true;
  }, engine::EventSystem::kDialogPriority);
  if (yes) yes->AddListener([this] { OnButtonYes(); });
  if (no) no->AddListener([this] { OnButtonNo(); });
  if (close) close->AddListener([this] { OnButtonClose(); });
}

void YesNoMenu::OnDestroy() {
  // The event system may be gone before this menu when the engine closes, so it is checked first.
  if (backListener_ && engine::EventSystem::HasInstance()) engine::EventSystem::instance()->RemoveBackListener(backListener_);
  Singleton<YesNoMenu>::OnDestroy();
}

// There is a single set of texts and actions, so calling this while a question is open replaces
// it, and the earlier actions are dropped without running.
void YesNoMenu::Show(const std::string& titleText, const std::string& descriptionText, std::function<void()> onYes,
                     std::function<void()> onNo, std::function<void()> onClose, bool hideClose) {
  YesNoMenu* m = Instance();
  if (m->title) m->title->text = titleText;
  if (m->description) m->description->text = descriptionText;
  m->onYes = std::move(onYes);
  m->onNo = std::move(onNo);
  m->onClose = std::move(onClose);
  if (m->close) m->close->gameObject()->SetActive(!hideClose);
  FadePanel::FadeIn(m->panel, true, 0);
}

bool YesNoMenu::IsShowing() {
  YesNoMenu* m = instance();
  // A menu that is fading out counts as closed, so a second back press cannot answer it again.
  return m && m->panel && m->panel->activeSelf() && !FadePanel::IsFadingOut(m->panel);
}

void YesNoMenu::Answer(const std::function<void()>& action) {
  SoundController::Play(GameSounds::clickNormal);
  // The fade-out starts before the action runs. The other way round, a question opened by the
  // action would be faded out at once.
  FadePanel::FadeOut(panel, true);
  // The action may show this menu again with new actions: run a copy.
  if (auto copy = action) copy();
}

}  // namespace truco
