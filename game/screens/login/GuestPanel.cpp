/*
 * Builds the guest's welcome and link panels in code and runs the linking of a guest account to
 * Facebook or Google. A link first signs in at the social service, then hands its token or code to
 * the backend, and reports to OnSucceedLink or OnFailedLink. The stored login mode is switched to
 * the social one when a link starts and goes back to Guest if it fails. linkFinished is false from
 * the start of a link until its outcome has been handled, so other code can wait on it.
 */
#include "game/screens/login/GuestPanel.h"

#include "game/audio/SoundController.h"
#include "game/backend/AnalyticsManager.h"
#include "game/backend/BackendLink.h"
#include "game/backend/BackendManager.h"
#include "game/screens/FadePanel.h"
#include "game/screens/LoadSpinManager.h"
#include "game/screens/MessageManager.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/YesNoMenu.h"
#include "game/screens/login/AccountRestore.h"
#include "game/screens/login/ProfileBlock.h"
#include "game/screens/login/SocialErrorText.h"
#include "game/screens/login/UniqueDeviceLinkingPanel.h"
#include "game/state/Prefs.h"
#include "game/util/Logg.h"
#include "platform/cloud/client/BackendClient.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/core/Time.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/social/FacebookManager.h"
#include "platform/social/GoogleManager.h"

namespace truco {

using engine::Object;

namespace {

// Lower than the 950 of IdentityProviderDialog, whose question may open while a link is running
// and has to lie above these panels.
constexpr int kSortingOrder = 700;

// The link's failure, with the social account to switch to when the backend
// kept it for its own game.
struct LinkFailure {
  std::string message;
  // None means there is no account to switch to, and the player just reads the message.
  LoginMode switchTo = LoginMode::None;
};

}  // namespace

GuestPanel* GuestPanel::Instance() {
  if (GuestPanel* g = instance()) return g;
  return Spawn();
}

// The layer is switched off while the component is added and its fields are filled, so that
// AwakeSingleton finds the buttons when the layer comes on again. Adding the component to an
// active layer would let it wake with null buttons and connect nothing.
GuestPanel* GuestPanel::Spawn() {
  Object* layer = UiBuilder::Layer("GuestPanel", kSortingOrder);
  Object* welcome = UiBuilder::Backdrop(layer, "Welcome");
  Object* wp = UiBuilder::Panel(welcome, "Panel", {1100, 560})->gameObject();
  UiBuilder::Label(wp, "Title", "Bem-vindo!", 60, {900, 90}, UiColors::Gold(), true)
      ->gameObject()->rectTransform().anchoredPosition = {0, 180};
  UiBuilder::Label(wp, "Text",
                   "Você está jogando como convidado. Suas moedas e parceiros ficam guardados neste aparelho e na "
                   "sua conta; vincule ao Facebook ou ao Google para não perdê-los.",
                   36, {960, 220})
      ->gameObject()->rectTransform().anchoredPosition = {0, 20};
  engine::Button* cont = UiBuilder::MakeButton(wp, "Continue", "Continuar", UiColors::Green(), {380, 100});
  cont->gameObject()->rectTransform().anchoredPosition = {0, -190};

  Object* link = UiBuilder::Backdrop(layer, "LinkPanel");
  Object* lp = UiBuilder::Panel(link, "Panel", {1100, 600})->gameObject();
  UiBuilder::Label(lp, "Title", "Vincular conta", 56, {900, 90}, UiColors::Gold(), true)
      ->gameObject()->rectTransform().anchoredPosition = {0, 200};
  UiBuilder::Label(lp, "Text", "Entre com o Facebook ou o Google e continue com as mesmas moedas e parceiros.", 34,
                   {960, 140})
      ->gameObject()->rectTransform().anchoredPosition = {0, 70};
  engine::Button* fb = UiBuilder::MakeButton(lp, "FacebookLink", "Facebook", UiColors::Blue(), {400, 104});
  fb->gameObject()->rectTransform().anchoredPosition = {-220, -80};
  engine::Button* gp = UiBuilder::MakeButton(lp, "GoogleLink", "Google", UiColors::Red(), {400, 104});
  gp->gameObject()->rectTransform().anchoredPosition = {220, -80};
  engine::Button* closeButton = UiBuilder::MakeButton(lp, "Close", "Fechar", UiColors::Gray(), {300, 90});
  closeButton->gameObject()->rectTransform().anchoredPosition = {0, -220};

  layer->SetActive(false);
  auto* g = layer->AddComponent<GuestPanel>();
  g->welcome = welcome;
  g->linkPanel = link;
  g->continueWelcome = cont;
  g->facebookLink = fb;
  g->googleLink = gp;
  g->close = closeButton;
  // Both backdrops go off before the layer goes on, so the panel can exist unseen until
  // ShowWelcome or ShowGuestPanel fades one in.
  welcome->SetActive(false);
  link->SetActive(false);
  layer->SetActive(true);
  // If another GuestPanel already holds the singleton, callers get that one and not the copy just
  // built.
  return g->IsDuplicate() ? instance() : g;
}

void GuestPanel::AwakeSingleton() {
  if (continueWelcome) continueWelcome->AddListener([this] {
    SoundController::Play(GameSounds::clickNormal);
    FadePanel::FadeOut(welcome);
  });
  if (close) close->AddListener([this] {
    SoundController::Play(GameSounds::clickNormal);
    FadePanel::FadeOut(linkPanel);
  });
  if (facebookLink) facebookLink->AddListener([this] { LinkFacebook(); });
  if (googleLink) googleLink->AddListener([this] { LinkGoogle(); });
}

void GuestPanel::ShowGuestPanel() { FadePanel::FadeIn(linkPanel); }
void GuestPanel::ShowWelcome() { FadePanel::FadeIn(welcome); }

namespace {

// The decision comes from the code in the shared lastLinkError and not from the text, so this is
// called inside the link's own failure callback. With IdentityIsOnlySignIn and mode Google the
// result is {message, Google}; with another code it is {message, None}.
LinkFailure FailureOf(const std::string& message, LoginMode mode) {
  // The backend answered that this social account is another game's only way in.
  const cloud::ServiceError& e = BackendManager::lastLinkError;
  if (e.code == cloud::ErrorCode::IdentityIsOnlySignIn) return {message, mode};
  return {message, LoginMode::None};
}

// The social layer's reason, logged, as the player reads it.
std::string SocialText(const std::string& reason) {
  Logg::LogWarn(GuestPanel::Tag, "social link failed error=" + reason);
  return SocialErrorText::Of(reason);
}

}  // namespace

// The flag is cleared before the task starts, so a waiter can't mistake the end of an earlier link
// for this one.
void GuestPanel::LinkFacebook() {
  linkFinished = false;
  StartTask(LinkFacebookTask());
}

// Waits for the Facebook layer, then goes through three callbacks: prompt, profile data, backend
// link. A failure at each stage ends in OnFailedLink, which also takes the spinner down.
engine::Task GuestPanel::LinkFacebookTask() {
  LoadSpinManager::Show();
  // Stored before the outcome is known: OnSucceedLink reads it back for its analytics, and
  // FailedLinkTask returns it to Guest.
  Prefs::SetCurrentLoginMode(LoginMode::Facebook);
  social::FacebookManager::Init({});
  const double deadline = engine::Time::time() + 10;
  std::function<bool()> initialising = [deadline] {
    return !social::FacebookManager::IsInitialized() && engine::Time::time() < deadline;
  };
  engine::WaitWhile init(initialising);
  co_await init;
  // The wait ends on success or on the deadline alike, so the state is asked again to tell the two
  // apart.
  if (!social::FacebookManager::IsInitialized()) {
    OnFailedLink(SocialErrorText::Of(SocialErrorText::kTimeOut));
    co_return;
  }
  // The answers may come after the panel is gone, so the callbacks hold a Ref and test it before
  // use.
  engine::Ref<GuestPanel> self(this);
  auto fail = [self](const std::string& m) {
    if (self) self->OnFailedLink(SocialText(m));
  };
  social::FacebookManager::LogInPrompt(
      [self, fail] {
        // The profile is fetched before the backend is asked, because OnSucceedLink needs the name
        // and photo. Without the data no link is tried, unlike LoginManager::FacebookTask, which
        // signs in all the same.
        social::FacebookManager::RetrieveData(
            [self](const social::UserData& data) {
              BackendManager::LinkFacebook(
                  social::FacebookManager::GetAccessToken(),
                  [self, data] {
                    if (self) self->OnSucceedLink(data.nickname, data.url);
                  },
                  [self](const std::string& m) {
                    if (!self) return;
                    LinkFailure f = FailureOf(m, LoginMode::Facebook);
                    self->OnFailedLink(f.message, f.switchTo);
                  });
            },
            [fail](const std::string&) { fail(SocialErrorText::kNoData); });
      },
      fail);
}

// Takes the same route as LinkFacebook but without a profile step: name and photo are read from
// GoogleManager::userData once the backend has accepted the link.
void GuestPanel::LinkGoogle() {
  linkFinished = false;
  LoadSpinManager::Show();
  Prefs::SetCurrentLoginMode(LoginMode::Google);
  if (!social::GoogleManager::IsInitialized()) social::GoogleManager::Initialize();
  engine::Ref<GuestPanel> self(this);
  social::GoogleManager::LoginGoogle(
      [self] {
        BackendManager::LinkGoogle(
            social::GoogleManager::GetServerAuthCode(),
            [self] {
              if (self) self->OnSucceedLink(social::GoogleManager::userData.nickname, social::GoogleManager::userData.url);
            },
            [self](const std::string& m) {
              if (!self) return;
              LinkFailure f = FailureOf(m, LoginMode::Google);
              self->OnFailedLink(f.message, f.switchTo);
            });
      },
      [self](const std::string& m) {
        if (self) self->OnFailedLink(SocialText(m));
      });
}

// Brings the social name and photo to the three places that hold them: the device's Prefs, the
// backend and the loginData in memory. An empty nickname leaves the account's present name alone
// in all three.
void GuestPanel::OnSucceedLink(const std::string& newNickname, const std::string& newUrl) {
  LoginData& l = BackendManager::loginData;
  l.linked = true;
  BackendManager::UploadLanguage(AccountRestore::LanguageCode());
  Prefs::SetAvatarUrl(newUrl);
  BackendManager::UpdateUserAvatar(newUrl, {}, {});
  l.url = newUrl;
  if (!newNickname.empty()) {
    Prefs::SetNickname(newNickname);
    BackendManager::UploadUserNickname(newNickname, {}, {});
    l.nickname = newNickname;
  }
  // Redrawn only after Prefs and loginData hold the new values.
  ProfileBlock::SetupAvatar();
  ProfileBlock::Refresh();
  BackendLink::Link(UniqueDeviceLinkingPanel::GetDeviceAndroidDeviceId(), {}, {});
  // This device is the account's now, so its own watch keeps it signed in.
  l.androidId = UniqueDeviceLinkingPanel::GetDeviceAndroidDeviceId();
  LoadSpinManager::Hide();
  // The settings can start a link too, with this panel closed, so it is faded out only if it is
  // open.
  if (linkPanel && linkPanel->activeSelf()) FadePanel::FadeOut(linkPanel);
  const LoginMode mode = Prefs::CurrentLoginMode();
  Logg::LogInfo(Tag, std::string("OnSucceedLink mode=") + LoginModeName(mode));
  AnalyticsManager::Raise("guest_link", AnalyticsManager::Args{{"type", std::string(LoginModeName(mode))}});
  // Set last, so that whoever waits for the end of the link finds the account fully updated.
  linkFinished = true;
}

void GuestPanel::OnFailedLink(const std::string& errorMessage, LoginMode switchTo) {
  StartTask(FailedLinkTask(errorMessage, switchTo));
}

// The message is taken by value because the task goes on after OnFailedLink has returned and the
// caller's string may be gone.
engine::Task GuestPanel::FailedLinkTask(std::string errorMessage, LoginMode switchTo) {
  // During this second the spinner stays up and linkFinished stays false.
  engine::WaitForSeconds pause(1);
  co_await pause;
  // Restored before the question below, so a player who declines the switch is still stored as a
  // guest.
  Prefs::SetCurrentLoginMode(LoginMode::Guest);
  LoadSpinManager::Hide();
  linkFinished = true;
  if (switchTo == LoginMode::None) {
    MessageManager::Show("Erro: " + errorMessage);
    co_return;
  }
  // Entering that account signs in with it at the next start of the menu;
  // the guest account stays this device's and can be entered again later.
  YesNoMenu::Show("", kSwitchQuestion, [switchTo] {
    // The session must be closed before the reload: LoginManager::Begin keeps an open one, and
    // only without it does AutoLogin read the mode stored here. The lambda captures just switchTo
    // and so doesn't depend on the panel.
    BackendManager::LogOut();
    Prefs::SetCurrentLoginMode(switchTo);
    engine::Engine::Current().scenes().LoadScene(0);
  });
}

}  // namespace truco
