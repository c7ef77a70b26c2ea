/*
 * Builds the login layer in code: the account panels first, then the canvas with its background
 * and four buttons, then the manager and the first-screen component, which point at each other.
 * Both components are added to inactive objects and get their fields before anything wakes them.
 * The manager's object is activated last, once the case of no service address has been settled.
 */
#include "game/screens/login/LoginScreen.h"

#include "game/backend/ImageDownloader.h"
#include "game/screens/FadeGroup.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/UiSprites.h"
#include "game/screens/login/GuestPanel.h"
#include "game/screens/login/IdentityProviderDialog.h"
#include "game/screens/login/LoginFirstScreen.h"
#include "game/screens/login/LoginManager.h"
#include "game/screens/login/UniqueDeviceLinkingPanel.h"
#include "game/state/ServiceAddress.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Image.h"
#include "platform/social/AccountPrompt.h"
#include "platform/social/FacebookManager.h"
#include "platform/social/GoogleManager.h"

namespace truco {

using engine::Object;

LoginManager* LoginScreen::Build(const LoginScreenOptions& options) {
  // UniqueDeviceLinkingPanel::Instance builds the panel if there is none, and waking it starts its
  // device watch, so the watch is already waiting when the first sign-in happens.
  GuestPanel::Instance();
  UniqueDeviceLinkingPanel::Instance();
  // A headless run answers the provider itself (--idp-user); a window asks the person.
  if (!social::AccountPrompt::Installed() && options.askInWindow) IdentityProviderDialog::Install();
  // Requests the picture with empty callbacks: nothing is drawn from here, and a failure goes
  // unreported.
  auto warm = [](const std::string& url) { ImageDownloader::GetPic(url, {}, {}); };
  social::FacebookManager::warmPicture = warm;
  social::GoogleManager::warmPicture = warm;

  Object* canvas = UiBuilder::Layer("LoginCanvas", kSortingOrder);
  Object* background = Object::Create("Background", canvas);
  background->rectTransform().Stretch();
  auto* backImage = background->AddComponent<engine::Image>();
  backImage->sprite = UiSprites::MenuBackground();
  auto* group = canvas->AddComponent<FadeGroup>();

  Object* first = Object::Create("FirstScreen", canvas);
  first->rectTransform().Stretch();
  UiBuilder::Label(first, "Title", "TRUCO", 140, {800, 170}, UiColors::Gold(), true)
      ->gameObject()->rectTransform().anchoredPosition = {0, 330};
  UiBuilder::Label(first, "Subtitle", "Entre para guardar suas moedas e jogar online", 40, {1400, 70})
      ->gameObject()->rectTransform().anchoredPosition = {0, 200};
  engine::Button* facebook = UiBuilder::MakeButton(first, "Facebook", "Entrar com Facebook", UiColors::Blue(), {620, 110});
  facebook->gameObject()->rectTransform().anchoredPosition = {0, 60};
  engine::Button* google = UiBuilder::MakeButton(first, "Google", "Entrar com Google", UiColors::Red(), {620, 110});
  google->gameObject()->rectTransform().anchoredPosition = {0, -70};
  engine::Button* guest = UiBuilder::MakeButton(first, "Guest", "Jogar como convidado", UiColors::Green(), {620, 110});
  guest->gameObject()->rectTransform().anchoredPosition = {0, -200};
  engine::Button* offline = UiBuilder::MakeButton(first, "Offline", "Jogar offline", UiColors::Gray(), {620, 100});
  offline->gameObject()->rectTransform().anchoredPosition = {0, -330};

  Object* managerObject = Object::Create("LoginManager");
  // Inactive while the fields are filled in; otherwise the manager could start with no canvas,
  // group or steps.
  managerObject->SetActive(false);
  auto* manager = managerObject->AddComponent<LoginManager>();
  manager->steps = options.steps;
  manager->canvas = canvas;
  manager->canvasGroup = group;
  // The full-screen background doubles as the touch blocker, so its raycastTarget decides whether
  // touches get past it to the menu.
  manager->blocker = backImage;

  // Inactive for the same reason as the manager's object, but nothing in this method turns it back
  // on: the first screen stays hidden until it is asked for.
  first->SetActive(false);
  auto* screen = first->AddComponent<LoginFirstScreen>();
  screen->guest = guest;
  screen->facebook = facebook;
  screen->google = google;
  screen->offline = offline;
  screen->manager = manager;
  manager->loginFirstScreen = screen;
  // Settled before the manager wakes, so that it starts with the layer already transparent,
  // letting touches through and switched off.
  if (!ServiceAddress::IsSet()) {
    // Nothing to sign in to: the menu is the game, offline, from the first frame.
    group->SetAlpha(0);
    backImage->raycastTarget = false;
    canvas->SetActive(false);
  }
  managerObject->SetActive(true);
  return manager;
}

}  // namespace truco
