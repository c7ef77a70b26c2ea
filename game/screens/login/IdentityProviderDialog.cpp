/*
 * Asks the player which account a social sign-in should use and returns the choice through a
 * callback that is used once. Install registers the dialog as the asker; each question then
 * arrives in Ask, which fills the window and keeps the callback in answer_. A listed account or a
 * new name ends in Choose, the cancel button in Cancel, and both close the window before they
 * answer. An empty optional tells the asker that the sign-in was given up.
 */
#include "game/screens/login/IdentityProviderDialog.h"

#include "game/screens/UiBuilder.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/social/AccountName.h"
#include "platform/social/IdentityProvider.h"

namespace truco {

using engine::Object;

namespace {
constexpr int kSortingOrder = 950;  // over the spinner: the provider's page is what waits
}

IdentityProviderDialog* IdentityProviderDialog::Instance() {
  if (IdentityProviderDialog* d = instance()) return d;
  return Spawn();
}

IdentityProviderDialog* IdentityProviderDialog::Spawn() {
  Object* layer = UiBuilder::Layer("IdentityProviderDialog", kSortingOrder);
  Object* back = UiBuilder::Backdrop(layer, "background");
  Object* p = UiBuilder::Panel(back, "Panel", {1300, 860})->gameObject();
  engine::Text* heading = UiBuilder::Label(p, "Title", "", 46, {1200, 80}, UiColors::Gold(), true);
  heading->gameObject()->rectTransform().anchoredPosition = {0, 360};
  UiBuilder::Label(p, "Hint", "Escolha sua conta ou digite um nome para criar uma.", 32, {1200, 60})
      ->gameObject()->rectTransform().anchoredPosition = {0, 290};
  Object* list = Object::Create("Accounts", p);
  UiBuilder::Place(list, {0.5f, 0.5f}, {0, 90}, {1200, 320});

  Object* fieldObject = Object::Create("NameField", p);
  UiBuilder::Place(fieldObject, {0.5f, 0.5f}, {-170, -140}, {700, 90});
  auto* fieldBack = fieldObject->AddComponent<engine::Image>();
  fieldBack->color = engine::Color::Rgb8(250, 246, 235);
  auto* field = fieldObject->AddComponent<engine::InputField>();
  // Matches the upper limit of 25 in the rule shown under the field.
  field->characterLimit = 25;
  engine::Text* typed = UiBuilder::Label(fieldObject, "Text", "", 38, {660, 80}, engine::Color::Rgb8(30, 30, 30));
  typed->alignment = engine::TextAnchor::MiddleLeft;
  field->textComponent = typed;
  engine::Text* hint = UiBuilder::Label(fieldObject, "Placeholder", "Nome da nova conta", 34, {660, 80},
                                        engine::Color::Rgb8(140, 140, 140));
  hint->alignment = engine::TextAnchor::MiddleLeft;
  field->placeholder = hint;
  engine::Button* create = UiBuilder::MakeButton(p, "Create", "Criar", UiColors::Green(), {320, 90});
  create->gameObject()->rectTransform().anchoredPosition = {380, -140};
  engine::Text* statusText = UiBuilder::Label(p, "Status", "", 30, {1200, 50}, UiColors::Red());
  statusText->gameObject()->rectTransform().anchoredPosition = {0, -225};
  engine::Button* cancel = UiBuilder::MakeButton(p, "Cancel", "Cancelar", UiColors::Gray(), {320, 90});
  cancel->gameObject()->rectTransform().anchoredPosition = {0, -330};

  // The fields are set while the layer is off. Later the backdrop is hidden before the layer is
  // switched on, so the dialog can be alive without showing; IsShowing looks at the backdrop.
  layer->SetActive(false);
  auto* d = layer->AddComponent<IdentityProviderDialog>();
  d->panel = back;
  d->title = heading;
  d->status = statusText;
  d->nameField = field;
  d->accountList = list;
  create->AddListener([d] {
    const std::string name = d->nameField ? d->nameField->text() : "";
    // An empty result means the name is accepted. Otherwise the window stays open and answer_
    // stays pending, so the player can correct the name and press again.
    const std::string why = social::AccountName::Check(name);
    if (!why.empty()) {
      // The provider's reason is for its logs; the player reads the rule.
      if (d->status)
        d->status->text = "Um nome tem de 3 a 25 letras ou algarismos, com um só espaço entre as palavras.";
      return;
    }
    d->Choose(name, true);
  });
  cancel->AddListener([d] { d->Cancel(); });
  back->SetActive(false);
  layer->SetActive(true);
  return d->IsDuplicate() ? instance() : d;
}

void IdentityProviderDialog::Install() {
  // Instance() is called when a question arrives, not here, so the window is built at the first
  // question and is looked up anew for later ones.
  social::AccountPrompt::Install([](const social::AccountQuestion& q, social::AccountPrompt::Answer answer) {
    Instance()->Ask(q, std::move(answer));
  });
}

bool IdentityProviderDialog::IsShowing() const { return panel && panel->activeSelf(); }

void IdentityProviderDialog::Ask(const social::AccountQuestion& question, social::AccountPrompt::Answer answer) {
  // A question still open is given up for the new one.
  if (answer_) {
    // The old callback is moved out and the member cleared before the call, so code run by the
    // callback doesn't find the same answer pending a second time.
    auto previous = std::move(answer_);
    answer_ = nullptr;
    previous(std::nullopt);
  }
  answer_ = std::move(answer);
  // Any provider other than "facebook" is presented as Google.
  const std::string service = question.provider == "facebook" ? "Facebook" : "Google";
  // Written in Portuguese like every text, so the tables put it in the player's language.
  if (title)
    title->text = question.issuer.empty() || question.issuer == social::IdentityProvider::kName
                      ? "Entrar no " + service + " pelo provedor de identidade local"
                      : "Entrar no " + service + " em " + question.issuer;
  if (status) status->text.clear();
  if (nameField) nameField->SetTextWithoutNotify("");
  if (accountList) {
    // Walks a copy of the list, so destroying children can't disturb the loop.
    const std::vector<Object*> old = accountList->children();
    for (Object* child : old) Object::Destroy(child);
    const auto& names = question.accounts;
    // Keeps the last six names: with 8 accounts first is 2 and names 2 to 7 are shown, with 4 it
    // is 0. The comparison comes before the subtraction because size_t would wrap around below
    // zero.
    const size_t first = names.size() > size_t(kShownAccounts) ? names.size() - kShownAccounts : 0;
    for (size_t i = first; i < names.size(); ++i) {
      const int slot = int(i - first);
      // Copied for the button's lambda, since the question is only a reference and may be gone by
      // the time of the tap.
      const std::string name = names[i];
      engine::Button* pick = UiBuilder::MakeButton(accountList, "Account" + std::to_string(slot + 1), name,
                                                   UiColors::Blue(), {560, 90}, [this, name] { Choose(name, false); });
      // Two columns, filled row by row: slot 0 is at (-300, 110), slot 3 at (300, 0) and slot 5 at
      // (300, -110).
      pick->gameObject()->rectTransform().anchoredPosition = {slot % 2 == 0 ? -300.f : 300.f, 110.f - 110.f * (slot / 2)};
    }
  }
  if (panel) panel->SetActive(true);
}

// The window is closed and answer_ emptied before the callback runs. If the callback asks a new
// question at once, that question's window and answer are then left untouched. With no answer
// pending the call only hides the window.
void IdentityProviderDialog::Choose(const std::string& name, bool create) {
  if (panel) panel->SetActive(false);
  auto answer = std::move(answer_);
  answer_ = nullptr;
  if (answer) answer(social::AccountChoice{name, create});
}

// Keeps the same order as Choose, for the same reason.
void IdentityProviderDialog::Cancel() {
  if (panel) panel->SetActive(false);
  auto answer = std::move(answer_);
  answer_ = nullptr;
  if (answer) answer(std::nullopt);
}

}  // namespace truco
