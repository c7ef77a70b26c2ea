/*
 * Fills the profile panel from the stored player data, raises the stored level when experience has
 * passed it, and changes the player's name. Build makes the widgets, and LoadPerfilImage is the
 * refresh that Start and the other paths share. Each refresh copies level and experience into
 * fields and starts LoadExperienceController, which may store a higher level, show the level-up
 * panel and refresh again. levelCheck_ holds that check so a newer one can replace it. A name is
 * validated first, then stored on the device or sent to the account.
 */
#include "game/screens/menu/StatsController.h"

#include <algorithm>
#include <memory>

#include "game/backend/ServiceErrorText.h"
#include "game/art/ArtLibrary.h"
#include "game/audio/SoundController.h"
#include "game/backend/BackendManager.h"
#include "game/backend/ImageDownloader.h"
#include "game/screens/MessageManager.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/login/ProfileBlock.h"
#include "game/screens/menu/MenuMainController.h"
#include "game/screens/menu/MenuWidgets.h"
#include "game/screens/menu/OfflineGameController.h"
#include "game/screens/menu/PanelNewLevel.h"
#include "game/state/ExperienceLevels.h"
#include "game/state/Prefs.h"
#include "game/util/FormatterUtils.h"
#include "game/util/Logg.h"
#include "platform/cloud/client/BackendClient.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Utf8.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;

namespace {

constexpr const char* kTag = "StatsController";

engine::Image* Portrait(Object* parent, const std::string& name, engine::Vec2 at, float size) {
  engine::Image* image = UiBuilder::Picture(parent, name, {size, size});
  image->gameObject()->rectTransform().anchoredPosition = at;
  return image;
}

// Counts characters, not bytes: "João" is 5 bytes in UTF-8 but counts as 4. Counting stops where
// Next refuses the text, so ValidateName tests validity first.
size_t CharacterCount(const std::string& text) {
  size_t count = 0, i = 0;
  char32_t cp = 0;
  while (i < text.size() && engine::Utf8::Next(text, i, cp)) ++count;
  return count;
}

// Strips spaces and tabs at the ends only. For "  Ana " the first kept index is 2 and the last is
// 4, so the length is 4 - 2 + 1 = 3. Text made of blanks alone gives "".
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

}  // namespace

StatsController* StatsController::Build(Object* panel) {
  auto* c = panel->AddComponent<StatsController>();
  c->imgPerfil = Portrait(panel, "imgPerfil", {-540, 110}, 260);
  c->imgPortrait = Portrait(panel, "imgPortrait", {-540, 110}, 290);
  c->imgPortrait->sprite = ArtLibrary::Shared().Frame(FrameKind::Ally);
  // The frame lies at the portrait's place and is larger, so it is kept from catching taps.
  c->imgPortrait->raycastTarget = false;
  UiBuilder::MakeButton(panel, "ChangeAvatar", "Trocar avatar", UiColors::Blue(), {320, 90},
                        [c] { c->OnButtonOpenPerfil(); })
      ->gameObject()->rectTransform().anchoredPosition = {-540, -110};

  c->txtPlayerName = MenuWidgets::Caption(panel, "txtPlayerName", "", 52, {170, 270}, {900, 80}, UiColors::Cream(), true);
  // The player's own name must not be looked up for translation. The next two settings keep it on
  // one line and cut a long one with an ellipsis.
  c->txtPlayerName->translate = false;
  c->txtPlayerName->wrap = false;
  c->txtPlayerName->ellipsis = true;
  c->inputName = MenuWidgets::TextField(panel, "inputName", "Novo nome", {60, 165}, {640, 84}, kMaxNameLength);
  c->changeNameButton = UiBuilder::MakeButton(panel, "ChangeName", "Mudar nome", UiColors::Green(), {300, 84},
                                              [c] { c->OnButtonChangeName(); });
  c->changeNameButton->gameObject()->rectTransform().anchoredPosition = {560, 165};

  c->imgLevel = Portrait(panel, "imgLevel", {-130, 0}, 150);
  c->imgLevel->preserveAspect = true;
  c->txtLevel = MenuWidgets::Caption(panel, "txtLevel", "", 40, {230, 50}, {640, 60}, UiColors::Gold(), true);
  c->txtLevel->alignment = engine::TextAnchor::MiddleLeft;
  c->sldNivel = MenuWidgets::HorizontalSlider(panel, "sldNivel", {230, -10}, {640, 40});
  // The slider only displays progress, so the player cannot drag it.
  c->sldNivel->interactable = false;
  c->txtExperience = MenuWidgets::Caption(panel, "txtExperience", "", 32, {230, -62}, {640, 50});
  c->txtExperience->alignment = engine::TextAnchor::MiddleLeft;
  c->txtScore = MenuWidgets::Caption(panel, "txtScore", "", 32, {230, -110}, {640, 50});
  c->txtScore->alignment = engine::TextAnchor::MiddleLeft;

  MenuWidgets::Caption(panel, "TeamCaption", "Seu time", 36, {-540, -230}, {300, 60}, UiColors::Gold(), true);
  c->imgPlayer01 = Portrait(panel, "imgPlayer01", {-300, -230}, 130);
  c->imgPlayer02 = Portrait(panel, "imgPlayer02", {-140, -230}, 130);
  c->imgPlayer03 = Portrait(panel, "imgPlayer03", {20, -230}, 130);
  c->txtCoins = MenuWidgets::Caption(panel, "txtCoins", "", 36, {260, -230}, {300, 60}, UiColors::Gold(), true);
  c->rankingButton = UiBuilder::MakeButton(panel, "Ranking", "Ranking", UiColors::Blue(), {300, 96}, [] {
    if (MenuMainController* m = MenuMainController::instance()) m->UpdatePanels(7);
  });
  c->rankingButton->gameObject()->rectTransform().anchoredPosition = {560, -230};
  return c;
}

void StatsController::Start() {
  CheckCoins();
  LoadPerfilImage();
}

void StatsController::CheckCoins() {
  if (txtCoins) txtCoins->text = FormatterUtils::ToStringNumber(Prefs::GetCreditos()) + " moedas";
}

void StatsController::LoadPerfilImage() {
  engine::SpritePtr avatar = OfflineGameController::PartnerPortrait(Prefs::GetAvatar());
  if (imgPerfil) {
    imgPerfil->sprite = avatar;
    const std::string url = Prefs::GetAvatarUrl();
    // The photo is used only when the player chose it and an address is stored. If the cache gives
    // none, the partner portrait set above stays.
    if (Prefs::GetUsePhotoAvatar() && !url.empty()) {
      if (engine::SpritePtr photo = ImageDownloader::GetPicCached(url)) imgPerfil->sprite = photo;
    }
  }
  // Slot 1 is the player, so it copies the picture just chosen, photo included. Slots 2 and 3 show
  // partner portraits.
  if (imgPlayer01 && imgPerfil) imgPlayer01->sprite = imgPerfil->sprite;
  if (imgPlayer02) imgPlayer02->sprite = OfflineGameController::PartnerPortrait(Prefs::GetAvatarById(2));
  if (imgPlayer03) imgPlayer03->sprite = OfflineGameController::PartnerPortrait(Prefs::GetAvatarById(3));
  const int badge = ExperienceLevels::BadgeLevel(Prefs::GetLevel());
  if (imgLevel) imgLevel->sprite = ArtLibrary::Shared().Badge(badge);
  if (imgLevelTopMenu) imgLevelTopMenu->sprite = ArtLibrary::Shared().Badge(badge);
  // Kept in fields because the check started at the end takes its level and experience from them.
  desclevel = Prefs::GetLevel();
  descpoints = Prefs::GetExperience();
  // A stored level below 1 is shown as 1, so 0 reads "Nível 1".
  if (txtLevel) txtLevel->text = "Nível " + std::to_string(std::max(1, desclevel));
  if (txtScore) txtScore->text = "Experiência: " + std::to_string(descpoints);
  if (txtPlayerName) txtPlayerName->text = Prefs::GetNickname();
  // A refresh may come while the player is typing; a focused field keeps its text.
  if (inputName && !inputName->isFocused()) inputName->SetTextWithoutNotify(Prefs::GetNickname());
  CheckCoins();
  // One check at a time: a refresh while one waits replaces it.
  levelCheck_.Stop();
  levelCheck_ = StartTask(LoadExperienceController());
}

// Works out how many levels the experience covers beyond the stored one, drawing the bar on the
// way. The values are copied first because a refresh can change the fields during the wait.
engine::Task StatsController::LoadExperienceController() {
  const int level = desclevel;
  const int experience = descpoints;
  int k = 0;
  // k is the number of levels gained. If Bar gives 120 of 100 for the stored level, that level is
  // full and k becomes 1; if the next gives 20 of 150, the loop stops there, with that bar on
  // screen and a rise of one level.
  for (;; ++k) {
    const LevelBar bar = ExperienceLevels::Bar(level + k, experience);
    if (txtExperience) txtExperience->text = std::to_string(bar.shown) + " /" + std::to_string(bar.span);
    // A span of zero would divide by zero, so the slider is set to empty.
    if (sldNivel) sldNivel->SetValueWithoutNotify(bar.span == 0 ? 0.f : static_cast<float>(bar.shown) / bar.span);
    // Stops at the first level that is not full, or at one without a span. The limit on k ends the
    // loop even if every bar came back full.
    if (bar.shown < bar.span || bar.span <= 0 || k > 100000) break;
  }
  // No level gained: the bar is already drawn, and nothing needs storing or showing.
  if (k == 0) co_return;
  co_await engine::WaitForSeconds(1);
  // The store may have moved on while this check waited (another device's
  // experience at sign-in): apply only a rise from what is stored now.
  if (Prefs::GetLevel() >= level + k) co_return;
  // Stored before the refresh below, so the check which that refresh starts begins from the new
  // level and does not announce the same rise again.
  Prefs::SetLevel(level + k);
  // Only the levels passed to the panel are capped; the stored one is not. If the top badge were
  // 10, a rise from 9 to 12 would be shown as 9 to 10.
  InstantiateUpLevel(std::min(level, ExperienceLevels::kMaxBadgeLevel),
                     std::min(level + k, ExperienceLevels::kMaxBadgeLevel));
  // The check this starts finds nothing more to do; it replaces this one.
  levelCheck_ = engine::TaskHandle();
  // With levelCheck_ emptied first, the Stop inside this refresh does not reach the running task,
  // which still has the top bar to update.
  LoadPerfilImage();
  ProfileBlock::Refresh();  // the top bar's level
}

void StatsController::InstantiateUpLevel(int oldLevel, int newLevel) {
  ++levelUpsShown;
  Logg::LogInfo(kTag, "InstantiateUpLevel old=" + std::to_string(oldLevel) + " new=" + std::to_string(newLevel));
  // Placed on the menu's canvas when it is found, otherwise on this panel's own object.
  Object* canvas = engine::FindByPath("MenuCanvas");
  PanelNewLevel* panel = PanelNewLevel::Spawn(canvas ? canvas : gameObject(), oldLevel, newLevel);
  if (MenuMainController* menu = MenuMainController::instance()) {
    // A tap may have destroyed the panel before the back key is pressed. The Ref then tests empty,
    // and the closer reports the press as unused.
    engine::Ref<PanelNewLevel> ref(panel);
    menu->backClosers.push_back([ref] {
      if (!ref) return false;
      ref->OnButtonClick();
      return true;
    });
  }
}

void StatsController::OnButtonOpenPerfil() {
  // The argument true includes inactive objects, so the offline panel is found even while hidden.
  // Slot 1 is the player's own avatar.
  if (auto* offline = engine::FindObjectOfType<OfflineGameController>(true)) offline->OnButtonChangePco(1);
}

// Returns the line to show the player, or "" when the name is acceptable. The order matters:
// blanks are trimmed before the empty test, and the encoding is checked before the characters are
// counted. "Zé" is 3 bytes long but counts as 2 letters.
std::string StatsController::ValidateName(const std::string& raw) {
  const std::string name = Trim(raw);
  if (name.empty()) return "Digite um nome.";
  if (!engine::Utf8::IsValid(name)) return "O nome tem caracteres inválidos.";
  const size_t n = CharacterCount(name);
  if (n < kMinNameLength) return "O nome deve ter pelo menos 3 letras.";
  if (n > kMaxNameLength) return "O nome deve ter no máximo 20 letras.";
  return "";
}

void StatsController::OnButtonChangeName() {
  SoundController::Play(GameSounds::clickNormal);
  // A tap during a pending change is ignored, so two answers cannot compete for the name.
  if (changingName_ || !inputName) return;
  const std::string why = ValidateName(inputName->text());
  if (!why.empty()) {
    MessageManager::Show(why);
    return;
  }
  // Trimmed just as ValidateName does it, so the name that passed the check is the one passed on.
  StartTask(ChangeName(Trim(inputName->text())));
}

// Takes the name by value because the coroutine still uses it after its waits, when a reference to
// the caller's string would dangle.
engine::Task StatsController::ChangeName(std::string name) {
  cloud::BackendClient* client = BackendManager::IsLoggedIn() ? BackendManager::Client() : nullptr;
  if (!client) {
    // No account to keep equal: the name is the device's alone.
    Prefs::SetNickname(name);
    LoadPerfilImage();
    ProfileBlock::Refresh();
    co_return;
  }
  // Set only on the account path; the device-only path above finishes without a wait.
  changingName_ = true;
  // An empty error together with done means the change was accepted. The callbacks share the
  // struct, as they may outlast the wait.
  struct Answer {
    bool done = false;
    std::string name, error;
  };
  auto answer = std::make_shared<Answer>();
  client->SetDisplayName(
      name,
      [answer](const std::string& stored) {
        answer->done = true;
        answer->name = stored;
      },
      [answer](const cloud::ServiceError& e) {
        answer->done = true;
        answer->error = ServiceErrorText::Of(e);
        Logg::LogWarn(kTag, "SetDisplayName failed error=" + e.Report());
      });
  std::function<bool()> answered = [answer] { return answer->done; };
  for (double waited = 0; !answered() && waited < kNameAnswerSeconds; waited += 0.1)
    co_await engine::WaitForSeconds(0.1);
  // Cleared before the three outcomes below, so each of them leaves the button usable.
  changingName_ = false;
  // Without an answer the stored name is left as it was, and the typed one stays in the field for
  // another try.
  if (!answer->done) {
    MessageManager::Show("Error: o servidor não respondeu. Tente novamente.");
    co_return;
  }
  if (!answer->error.empty()) {
    Logg::LogWarn(kTag, "SetDisplayName refused " + answer->error);
    MessageManager::Show("Error: " + answer->error);
    // After a refusal the field goes back to the name still in force.
    if (inputName) inputName->SetTextWithoutNotify(Prefs::GetNickname());
    co_return;
  }
  // The name the account holds is the one the device keeps.
  Prefs::SetNickname(answer->name.empty() ? name : answer->name);
  // The service may have stored a different spelling, so panel and top bar are both redrawn from
  // the stored name. An empty reply falls back to the name that was asked for.
  LoadPerfilImage();
  ProfileBlock::Refresh();
}

}  // namespace truco
