/*
 * Copies the player's stored values into the menu's widgets, which are looked up by path on each
 * call, so no widget pointer is kept between calls. Refresh draws the avatar first and lets a
 * downloaded photo replace it later, then settles the guest's link button and runs the `refreshed`
 * callback. SetupAvatar ends in the same Refresh once its picture has arrived.
 */
#include "game/screens/login/ProfileBlock.h"

#include <algorithm>
#include <string>

#include "game/backend/BackendManager.h"
#include "game/backend/ImageDownloader.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/login/GuestPanel.h"
#include "game/screens/menu/OfflineGameController.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

namespace {

// A missing object, or one without a Text component, is passed over silently, so a refresh can run
// when the menu is not there.
void SetText(const std::string& path, const std::string& text) {
  if (engine::Object* o = engine::FindByPath(path))
    if (auto* t = o->GetComponent<engine::Text>()) t->text = text;
}

}  // namespace

void ProfileBlock::Refresh() {
  SetText(std::string(kProfile) + "/txtPlayerName", Prefs::GetNickname());
  // A stored level of 0 is shown as "Nível 1".
  SetText(std::string(kProfile) + "/txtLevel", "Nível " + std::to_string(std::max(1, Prefs::GetLevel())));
  SetText("MenuCanvas/Coins/Value", std::to_string(Prefs::GetCreditos()));
  SetText("MenuCanvas/Experience/Value", std::to_string(Prefs::GetExperience()));
  if (auto* menu = engine::FindObjectOfType<OfflineGameController>()) menu->LoadPerfilImage();

  engine::Object* portrait = engine::FindByPath(std::string(kProfile) + "/imgPerfil");
  if (auto* image = portrait ? portrait->GetComponent<engine::Image>() : nullptr) {
    image->sprite = OfflineGameController::PartnerPortrait(Prefs::GetAvatar());
    const std::string url = Prefs::GetAvatarUrl();
    if (Prefs::GetUsePhotoAvatar() && !url.empty()) {
      // The photo may arrive after the menu has been torn down; the Ref then tests false and the
      // sprite is not touched.
      engine::Ref<engine::Image> target(image);
      // The avatar stays when the photo cannot be had.
      ImageDownloader::GetPic(url, [target](engine::SpritePtr photo) {
        if (target) target->sprite = photo;
      }, {});
    }
  }

  engine::Object* profile = engine::FindByPath(kProfile);
  // Without the profile block there is no parent for the button, and `refreshed` is not run
  // either.
  if (!profile) return;
  engine::Object* link = engine::FindByPath(kLinkButton);
  // All three must hold: a guest whose account has since been linked gets false here, and a button
  // made earlier is hidden below.
  const bool guest = BackendManager::IsLoggedIn() && Prefs::CurrentLoginMode() == LoginMode::Guest &&
                     !BackendManager::loginData.linked;
  if (!link && guest) {
    // Inside the block, beside the level: to its right sits the settings button.
    engine::Button* button = UiBuilder::MakeButton(profile, "LinkAccount", "Vincular conta", UiColors::Blue(), {220, 52},
                                                   [] { GuestPanel::Instance()->ShowGuestPanel(); });
    button->gameObject()->rectTransform().anchoredPosition = {150, -30};
    if (engine::Object* t = button->gameObject()->Find("Text")) t->GetComponent<engine::Text>()->fontSize = 24;
    link = button->gameObject();
  }
  if (link) link->SetActive(guest);
  if (refreshed) refreshed();
}

// The preference is set without waiting for the download, so later refreshes ask for the photo
// too; if this download fails, no refresh is run from here.
void ProfileBlock::SetupAvatar() {
  ImageDownloader::GetPic(Prefs::GetAvatarUrl(), [](engine::SpritePtr) { Refresh(); }, {});
  Prefs::SetUsePhotoAvatar(true);
}

void ProfileBlock::Reset() {
  if (engine::Object* link = engine::FindByPath(kLinkButton)) link->SetActive(false);
}

}  // namespace truco
