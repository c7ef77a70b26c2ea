/*
 * Builds the settings panel in code, puts the controller on it and turns clicks and slider moves
 * into calls on the preferences, the sound system and the backend. Build makes the controls first,
 * then the controller, then the listeners, since the listeners capture the controller. UpdateUI
 * copies the preferences back into the controls with updating_ set, so the two sound handlers
 * ignore that change. Volume changes go through volumePending_ and a task that is restarted on
 * each move, so a run of quick changes ends in one upload.
 */
#include "game/screens/menu/ConfigController.h"

#include <string>

#include "game/audio/SoundController.h"
#include "game/backend/BackendManager.h"
#include "game/backend/BackendPrefs.h"
#include "game/screens/SoundSettings.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/i18n/LanguageChooser.h"
#include "game/screens/login/GuestPanel.h"
#include "game/screens/login/LoginManager.h"
#include "game/screens/menu/EmailHelper.h"
#include "game/screens/menu/MenuMainController.h"
#include "game/screens/menu/MenuWidgets.h"
#include "game/screens/menu/PanelContato.h"
#include "game/screens/menu/ReviewAppManager.h"
#include "game/state/Prefs.h"
#include "game/util/BuildVersionHelper.h"
#include "game/util/Logg.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"

namespace truco {

using engine::Object;

namespace {

engine::Button* Button(Object* panel, const std::string& name, const std::string& label, engine::Color color,
                       engine::Vec2 at, engine::Vec2 size = {440, 96}) {
  engine::Button* b = UiBuilder::MakeButton(panel, name, label, color, size);
  b->gameObject()->rectTransform().anchoredPosition = at;
  return b;
}

}  // namespace

ConfigController* ConfigController::Build(Object* panel) {
  // Left column: sound and account; right column: help and the game.
  MenuWidgets::Caption(panel, "SoundCaption", "Som", 40, {-390, 250}, {600, 60}, UiColors::Gold(), true);
  engine::Toggle* sound = UiBuilder::CheckBox(panel, "SoundOn", "Som ligado", {500, 70});
  sound->gameObject()->rectTransform().anchoredPosition = {-390, 170};
  engine::Text* volumeCaption = MenuWidgets::Caption(panel, "VolumeCaption", "Volume", 34, {-555, 80}, {170, 60});
  volumeCaption->alignment = engine::TextAnchor::MiddleLeft;
  engine::Slider* volume = MenuWidgets::HorizontalSlider(panel, "Volume", {-290, 80}, {360, 44});

  Object* languageRow = Object::Create("Language", panel);
  UiBuilder::Place(languageRow, {0.5f, 0.5f}, {-390, -10}, {600, 90});

  engine::Button* facebook = Button(panel, "ConnectFacebook", "Vincular Facebook", UiColors::Blue(), {-390, -110});
  engine::Button* google = Button(panel, "ConnectGoogle", "Vincular Google", UiColors::Red(), {-390, -220});
  // Logout, Perfil and Quit have no field in the controller, so they are looked up by name further
  // down; a name changed here and not there leaves the button without a listener, with no error.
  Button(panel, "Logout", "Sair da conta", UiColors::Gray(), {-390, -330});

  Button(panel, "Perfil", "Perfil", UiColors::Green(), {390, 250});
  engine::Button* form = Button(panel, "ContactForm", "Fale conosco", UiColors::Blue(), {390, 140});
  engine::Button* mail = Button(panel, "Contact", "Enviar e-mail", UiColors::Blue(), {390, 30});
  engine::Button* review = Button(panel, "ReviewUs", "Avalie o jogo", UiColors::Green(), {390, -80});
  Button(panel, "Quit", "Sair do jogo", UiColors::Red(), {390, -190});
  // Fully transparent and without a label for now: the version text set below is what shows, while
  // the whole 600 by 60 area takes the taps that OnButtonVersion counts.
  engine::Button* version = Button(panel, "Version", "", engine::Color{0, 0, 0, 0}, {390, -320}, {600, 60});

  // Stays null outside debug builds, and UpdateUI then skips worldCup.
  Object* cup = nullptr;
  if (Prefs::IsDebugBuild()) {
    engine::Button* b = Button(panel, "WorldCupDebug", "Copa (teste)", UiColors::Gray(), {0, -330}, {260, 80});
    b->AddListener([] {
      if (MenuMainController* m = MenuMainController::instance()) m->UpdatePanels(3);
    });
    cup = b->gameObject();
  }

  auto* c = panel->AddComponent<ConfigController>();
  c->soundOn = sound;
  c->sliderVolume = volume;
  c->connectFacebook = facebook;
  c->connectGoogle = google;
  c->contact = mail;
  c->contactForm = form;
  c->buttonReviewUs = review;
  c->buttonVersion = version;
  c->worldCup = cup;
  // The text is a child object of the button, so its size and colour are set on that child.
  if (Object* t = version->gameObject()->Find("Text")) {
    c->txtVersion = t->GetComponent<engine::Text>();
    c->txtVersion->fontSize = 28;
    c->txtVersion->color = UiColors::Cream();
  }
  if (c->txtVersion) c->txtVersion->text = BuildVersionHelper::GetBuildVersionInfo();
  sound->AddListener([c](bool on) { c->OnToggleSound(on); });
  volume->AddListener([c](float v) { c->OnSliderVolume(v); });
  facebook->AddListener([c] { c->OnClickConnectFB(); });
  google->AddListener([c] { c->OnClickConnectGoogle(); });
  mail->AddListener([c] { c->OnButtonContact(); });
  form->AddListener([c] { c->OnButtonContactForm(); });
  review->AddListener([c] { c->OnButtonReviewUs(); });
  version->AddListener([c] { c->OnButtonVersion(); });
  if (Object* o = panel->Find("Logout")) o->GetComponent<engine::Button>()->AddListener([c] { c->OnClickLogout(); });
  if (Object* o = panel->Find("Quit")) o->GetComponent<engine::Button>()->AddListener([c] { c->OnClickQuit(); });
  if (Object* o = panel->Find("Perfil")) o->GetComponent<engine::Button>()->AddListener([c] { c->OnClickPerfil(); });
  LanguageChooser::Build(languageRow);
  // Comes after the fields are set, because UpdateUI skips a control whose pointer is still null.
  c->UpdateUI();
  return c;
}

void ConfigController::Start() { StartTask(FirstRun()); }

// The UpdateUI call in Build may run before the login is done. This task waits for the login and
// half a second more, then applies the sound settings and reads the preferences and login state
// into the controls again.
engine::Task ConfigController::FirstRun() {
  co_await engine::WaitUntil([] { return BackendManager::IsLoggedIn(); });
  co_await engine::WaitForSeconds(0.5);
  SoundSettings::Apply();
  UpdateUI();
}

void ConfigController::UpdateUI() {
  updating_ = true;
  if (sliderVolume) {
    // The slider keeps the stored volume even with the sound off; it is then shown but cannot be
    // moved.
    sliderVolume->SetValueWithoutNotify(Prefs::GetVolume());
    sliderVolume->interactable = Prefs::GetSoundOn();
  }
  if (soundOn) soundOn->SetIsOnWithoutNotify(Prefs::GetSoundOn());
  // A guest that has linked an identity is no guest any more.
  const bool guest = Prefs::CurrentLoginMode() == LoginMode::Guest && !BackendManager::loginData.linked;
  // Both link buttons go away together, for an account that is no guest and for a guest whose
  // linked flag is set.
  if (connectFacebook) connectFacebook->gameObject()->SetActive(guest);
  if (connectGoogle) connectGoogle->gameObject()->SetActive(guest);
  if (worldCup) worldCup->SetActive(Prefs::IsDebugBuild());
  updating_ = false;
}

void ConfigController::OnToggleSound(bool isOn) {
  if (updating_) return;
  engine::Debug::Log(std::string("SetSoundOn=") + (isOn ? "True" : "False"));
  Prefs::SetSoundOn(isOn);
  // The volume goes with it.
  volumePending_ = false;
  // The volume was stored when the slider moved, so the upload below carries it along with the
  // switch; the waiting timer would only send the same settings a second time.
  volumeUpload_.Stop();
  BackendPrefs::UploadMySettings();
  if (sliderVolume) sliderVolume->interactable = isOn;
  // Applied before the click sound, so that the click is already played under the new setting.
  SoundSettings::Apply();
  SoundController::Play(GameSounds::clickNormal);
}

void ConfigController::OnSliderVolume(float volume) {
  if (updating_) return;
  Prefs::SetVolume(volume);
  SoundSettings::Apply();
  volumePending_ = true;
  volumeUpload_.Stop();
  volumeUpload_ = StartTask(UploadingVolume());
}

engine::Task ConfigController::UploadingVolume() {
  co_await engine::WaitForSeconds(kVolumeUploadSeconds);
  FlushVolume();
}

// Shared by the timer and OnDisable. The flag is cleared before the upload, so whichever comes
// first sends the volume and the other finds nothing to do.
void ConfigController::FlushVolume() {
  if (!volumePending_) return;
  volumePending_ = false;
  volumeUpload_.Stop();
  BackendPrefs::UploadMySettings();
}

void ConfigController::OnDisable() { FlushVolume(); }

void ConfigController::OnClickLogout() {
  SoundController::Play(GameSounds::clickNormal);
  LoginManager::LogOut();
}

void ConfigController::OnClickQuit() {
  SoundController::Play(GameSounds::clickNormal);
  // Inside the editor the button signs out in place of ending the program.
  if (engine::Engine::Current().isEditor()) {
    LoginManager::LogOut();
    return;
  }
  engine::Engine::Current().Quit();
}

void ConfigController::OnClickPerfil() {
  // Without a menu on screen there is no instance, and the click does nothing.
  if (MenuMainController* m = MenuMainController::instance()) m->UpdatePanels(2);
}

void ConfigController::OnClickConnectFB() {
  SoundController::Play(GameSounds::clickNormal);
  GuestPanel::Instance()->LinkFacebook();
}

void ConfigController::OnClickConnectGoogle() {
  SoundController::Play(GameSounds::clickNormal);
  GuestPanel::Instance()->LinkGoogle();
}

void ConfigController::OnButtonContact() {
  SoundController::Play(GameSounds::clickNormal);
  EmailHelper::OpenSupportEmail();
}

void ConfigController::OnButtonContactForm() {
  SoundController::Play(GameSounds::clickNormal);
  PanelContato::Open();
}

void ConfigController::OnButtonReviewUs() {
  SoundController::Play(GameSounds::clickNormal);
  ReviewAppManager::instance()->DoLaunchReview();
}

void ConfigController::OnButtonVersion() {
  // The comparison uses the count before this tap: taps one to nine see 0 to 8 and return, the
  // tenth sees 9 and goes on. The count has no time limit, so taps add up for as long as the
  // controller lives, until the reset below.
  if (test++ != kTapsToTestSuite - 1) return;
  Logg::LogInfo("ConfigController", "OpenTestSuite");
  // Without a registered test screen the function is empty and calling it would throw; the count
  // starts again either way.
  if (openTestSuite) openTestSuite();
  test = 0;
}

}  // namespace truco
