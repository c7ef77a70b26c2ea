/*
 * Runs the offline game's setup: team size, best-of, variant, difficulty and the partners in three
 * slots. Choices are written to Prefs, then read back by the Check methods, which copy them to
 * DesafiosController's static fields and recolour the buttons. Tapping a slot opens a chooser
 * whose cards end in OnChoosePartner or OnButtonPhotoAvatar. Starting a game copies the whole
 * profile to DesafiosController before the match scene loads. Partner indexes in Prefs' avatar
 * slots count from 0, while item ids count from 1.
 */
#include "game/screens/menu/OfflineGameController.h"

#include <algorithm>

#include "game/audio/SoundController.h"
#include "game/backend/BackendPrefs.h"
#include "game/backend/ImageDownloader.h"
#include "game/economy/ImagesParceiros.h"
#include "game/economy/Itens.h"
#include "game/match/BotLevel.h"
#include "game/match/DesafiosController.h"
#include "game/match/rules/MatchConfig.h"
#include "game/art/ArtLibrary.h"
#include "game/screens/menu/MenuEntryPoints.h"
#include "game/screens/menu/PlayerPerfil.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/ComponentExtensions.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;

namespace {

// A stored value no match can be played with reads as the first choice.
int Playable(int value, bool valid) { return valid ? value : 1; }

}  // namespace

// The check is made on reading: an invalid stored value counts as 1 here but stays in Prefs as it
// was.
int OfflineGameController::StoredPlayers() {
  const int v = Prefs::GetQtnPlayers();
  return Playable(v, MatchConfig::ValidQntPlayers(v));
}
int OfflineGameController::StoredMelhorDe() {
  const int v = Prefs::GetMelhorDe();
  return Playable(v, MatchConfig::ValidMelhorDe(v));
}
int OfflineGameController::StoredModalidade() {
  const int v = Prefs::GetModalidade();
  return Playable(v, MatchConfig::ValidModalidade(v));
}
int OfflineGameController::StoredDificuldade() { return BotLevelOf(Prefs::GetDificuldade()); }

// Takes the index from 0. The drawn fallback wants the id, hence index + 1, and an index outside
// the partners gives null there.
engine::SpritePtr OfflineGameController::PartnerPortrait(int index) {
  if (ImagesParceiros* images = ImagesParceiros::instance())
    if (engine::SpritePtr sprite = images->GetImage(index)) return sprite;
  // Screens built without the application's picture sets draw it themselves.
  return index >= 0 && index < Itens::kCount ? ArtLibrary::Shared().Portrait(index + 1) : nullptr;
}

std::vector<int> OfflineGameController::OwnedPartners() {
  std::vector<int> ids;
  for (int id = 1; id <= Itens::kCount; ++id)
    if (Prefs::HasUnlockedAvatar(id)) ids.push_back(id);
  return ids;
}

void OfflineGameController::LoadLocalTeamProfile() {
  LocalTeamProfile& p = DesafiosController::localProfile;
  p.idAvatar = Prefs::GetAvatar();
  p.partnerSlot2 = Prefs::GetAvatarById(2);
  p.partnerSlot3 = Prefs::GetAvatarById(3);
  p.nickname = Prefs::GetNickname();
  // A stored level below 1 is passed on as 1.
  p.level = std::max(1, Prefs::GetLevel());
  // The address goes along just while the photo is in use; otherwise it is empty and idAvatar
  // stands for the player.
  p.urlAvatar = Prefs::GetUsePhotoAvatar() ? Prefs::GetAvatarUrl() : std::string();
  DesafiosController::qntPlayers = StoredPlayers();
  DesafiosController::melhorDe = StoredMelhorDe();
  DesafiosController::modalidade = StoredModalidade();
  DesafiosController::dificuldade = StoredDificuldade();
}

void OfflineGameController::OnEnable() {
  // Reports true only when the chooser was open and has now been closed, so a press with the
  // chooser shut is not claimed.
  backListener_ = engine::EventSystem::instance()->AddBackListener([this] {
    if (!panelPerfil || !panelPerfil->activeSelf()) return false;
    OnButtonClosePerfil();
    return true;
  });
  // CheckPlayers must run before LoadPerfilImage, which dims the slots by the team size that
  // CheckPlayers puts in DesafiosController.
  CheckPlayers();
  CheckMelhorDe();
  CheckModalidade();
  CheckDificuldade();
  LoadPerfilImage();
}

void OfflineGameController::OnDisable() {
  // The event system may already be gone when the screen is torn down, so it is asked for before
  // use. A listener id of 0 means none is registered.
  if (backListener_ && engine::EventSystem::HasInstance()) engine::EventSystem::instance()->RemoveBackListener(backListener_);
  backListener_ = 0;
}

// The choice counts from 1, so a value outside 1 to 3 leaves the three images dimmed. Null images
// are skipped.
void OfflineGameController::Tint(const std::array<engine::Image*, 3>& images, int chosen) const {
  for (int i = 0; i < 3; ++i)
    if (images[i]) images[i]->color = (i + 1 == chosen) ? clrOn : apagado;
}

void OfflineGameController::CheckPlayers() {
  DesafiosController::qntPlayers = StoredPlayers();
  // One button is lit for the team size, but the people icons fill up: with 2 players the second
  // button and the first two icons are lit.
  Tint(imgQntPlayers, DesafiosController::qntPlayers);
  for (int i = 0; i < 3; ++i)
    if (imgQntPcos[i]) imgQntPcos[i]->color = DesafiosController::qntPlayers >= i + 1 ? clrOn : apagado;
}

void OfflineGameController::CheckMelhorDe() {
  DesafiosController::melhorDe = StoredMelhorDe();
  // Turns the best-of value into a button position: 1 lights the first, 3 the second and other
  // values the third.
  Tint(imgQntRounds, DesafiosController::melhorDe == 1 ? 1 : DesafiosController::melhorDe == 3 ? 2 : 3);
}

void OfflineGameController::CheckModalidade() {
  DesafiosController::modalidade = StoredModalidade();
  Tint(imgQntModalidade, DesafiosController::modalidade);
}

void OfflineGameController::CheckDificuldade() {
  DesafiosController::dificuldade = StoredDificuldade();
  Tint(imgQntDificuldade, DesafiosController::dificuldade);
}

void OfflineGameController::LoadPerfilImage() {
  for (int slot = 1; slot <= 3; ++slot) {
    const int avatar = Prefs::GetAvatarById(slot);
    if (engine::Image* img = imgPcos[slot - 1]) {
      // The photo can stand in for slot 1 alone, and while it is not cached the partner's portrait
      // is shown instead.
      engine::SpritePtr photo = slot == 1 && Prefs::GetUsePhotoAvatar() ? ProfilePhoto() : nullptr;
      img->sprite = photo ? photo : PartnerPortrait(avatar);
      // Slots the team does not use are shown dimmed.
      img->color = DesafiosController::qntPlayers >= slot ? engine::Color::White() : engine::Color{0.45f, 0.45f, 0.45f, 1};
    }
    if (engine::Text* name = txtPcos[slot - 1]) {
      // The stored avatar is an index from 0 and the definition is looked up by id, hence + 1.
      // Slot 1 shows the nickname instead of the partner's name.
      const ItemDef& def = Itens::GetPcoDefinition(avatar + 1);
      name->text = slot == 1 ? Prefs::GetNickname() : def.name;
    }
  }
}

void OfflineGameController::OnButtonChangePlayers(int value) {
  SoundController::Play(GameSounds::clickNormal);
  Prefs::SetQtnPlayers(value);
  // Reads the value back from Prefs, so an unplayable one shows as 1. The slots are redrawn after
  // it because their dimming depends on the new team size.
  CheckPlayers();
  LoadPerfilImage();
}

void OfflineGameController::OnButtonChangeMelhorDe(int value) {
  SoundController::Play(GameSounds::clickNormal);
  Prefs::SetMelhorDe(value);
  CheckMelhorDe();
}

void OfflineGameController::OnButtonChangeModalidade(int value) {
  SoundController::Play(GameSounds::clickNormal);
  Prefs::SetModalidade(value);
  CheckModalidade();
}

void OfflineGameController::OnButtonChangeDificuldade(int value) {
  SoundController::Play(GameSounds::clickNormal);
  Prefs::SetDificuldade(value);
  CheckDificuldade();
}

void OfflineGameController::OnButtonChangePco(int idPco) {
  // Slots beyond the team size cannot be changed; with 2 players, slot 3 just plays the refusal
  // sound.
  if (idPco > Prefs::GetQtnPlayers()) {
    SoundController::Play(GameSounds::pointLose);
    return;
  }
  // Has to be set before BuildChooser, which uses it to mark the current partner and to decide on
  // the photo card, and it stays set for the pick that follows.
  auxIdPco = idPco;
  SoundController::Play(GameSounds::clickNormal);
  BuildChooser();
  if (panelPerfil) {
    // Over the menu's bars, which were made after it.
    panelPerfil->SetAsLastSibling();
    panelPerfil->SetActive(true);
  }
}

void OfflineGameController::BuildChooser() {
  if (!chooserContent) return;
  engine::DestroyChildren(chooserContent, true);
  // The old button was one of the cards just destroyed, so the pointer must not be kept.
  photoAvatarButton = nullptr;
  // The makeChooserCard hook replaces the plain card when set. It may return null, which both
  // callers check. Id 0 stands for the photo, and partners start at 1.
  auto make = [this](int id, bool chosen, const engine::SpritePtr& picture) {
    if (makeChooserCard) return makeChooserCard(chooserContent, id, chosen);
    Object* card = Object::Create(id == 0 ? "perfil_photo" : "perfil_" + std::to_string(id), chooserContent);
    card->AddComponent<engine::Image>()->sprite = picture;
    return card;
  };
  // The photo leads for the player's own slot, once it has come and while
  // it is not the picture already.
  if (engine::SpritePtr photo = ProfilePhoto(); photo && auxIdPco == 1 && !Prefs::GetUsePhotoAvatar()) {
    if (Object* card = make(0, false, photo)) {
      card->GetOrAddComponent<engine::Button>()->AddListener([this] { OnButtonPhotoAvatar(); });
      photoAvatarButton = card;
    }
  }
  // Every partner is shown; those not owned are dimmed and refused.
  const int chosen = Prefs::GetAvatarById(auxIdPco);
  for (int id = 1; id <= Itens::kCount; ++id) {
    const int index = id - 1;
    Object* card = make(id, index == chosen, PartnerPortrait(index));
    if (!card) continue;
    // PlayerPerfil only changes how a locked card looks. The card still gets a button, and
    // OnChoosePartner does the refusing.
    if (auto* perfil = card->GetComponent<PlayerPerfil>()) {
      const engine::Color on = perfil->imgCard ? perfil->imgCard->color : engine::Color::White();
      perfil->SetUnlocked(Prefs::HasUnlockedAvatar(id), Itens::GetPcoDefinition(id).rarity, on, clrOff);
    }
    auto* button = card->GetOrAddComponent<engine::Button>();
    button->AddListener([this, index] { OnChoosePartner(index); });
  }
}

// Null means there is no photo to show, either because no address is stored or because the cache
// does not have the picture; callers then fall back to the partner.
engine::SpritePtr OfflineGameController::ProfilePhoto() {
  const std::string url = Prefs::GetAvatarUrl();
  return url.empty() ? nullptr : ImageDownloader::GetPicCached(url);
}

// Despite its name this also writes: a partner already held by another slot is swapped, so no
// partner sits in two slots. With slots holding 4, 9 and 2, choosing 9 for slot 1 gives slot 2 the
// 4, and the caller then writes 9 to slot 1.
bool OfflineGameController::CanChange(int slot, int x) {
  if (slot < 1 || slot > 3) return false;
  const int held[4] = {0, Prefs::GetAvatarById(1), Prefs::GetAvatarById(2), Prefs::GetAvatarById(3)};
  for (int other = 1; other <= 3; ++other)
    if (other != slot && held[other] == x) Prefs::SetAvatarById(other, held[slot]);
  return true;
}

void OfflineGameController::OnChoosePartner(int idPerfil) {
  // Ownership is tested first because CanChange may already swap slots; the other way round, a
  // refused partner could still change the team.
  if (!Prefs::HasUnlockedAvatar(idPerfil + 1) || !CanChange(auxIdPco, idPerfil)) {
    SoundController::Play(GameSounds::pointLose);
    return;
  }
  SoundController::Play(GameSounds::pointWin);
  if (auxIdPco == 1) {
    // The photo takes precedence over the partner in slot 1, so it is switched off or the new
    // choice would not show.
    Prefs::SetUsePhotoAvatar(false);
    // The account shows this partner to others (the boards, the tables).
    BackendPrefs::UploadPrefs("customAvatar", idPerfil);
  }
  Prefs::SetAvatarById(auxIdPco, idPerfil);
  LoadPerfilImage();
  if (onProfileChanged) onProfileChanged();
  // Hidden directly, since OnButtonClosePerfil would add its click to the sound already played.
  if (panelPerfil) panelPerfil->SetActive(false);
}

void OfflineGameController::OnButtonPhotoAvatar() {
  SoundController::Play(GameSounds::pointWin);
  // The partner stored for slot 1 is left alone, so it is there to return to when the photo is not
  // available.
  Prefs::SetUsePhotoAvatar(true);
  LoadPerfilImage();
  if (onProfileChanged) onProfileChanged();
  OnButtonClosePerfil();
}

void OfflineGameController::OnButtonClosePerfil() {
  SoundController::Play(GameSounds::clickNormal);
  if (panelPerfil) panelPerfil->SetActive(false);
}

void OfflineGameController::OnButtonStartGame() {
  SoundController::Play(GameSounds::clickNormal);
  // Cleared before the match loads, so a value set earlier does not carry over into this game.
  DesafiosController::campanha = 0;
  LoadLocalTeamProfile();
  if (loadScreen) loadScreen("GameScene");
  else engine::Engine::Current().scenes().LoadScene("GameScene");
}

void OfflineGameController::OnButtonStartOnlineGame() {
  // Unlike OnButtonStartGame, nothing is copied to DesafiosController here; the openOnline hook,
  // when set, replaces loading the lobby scene.
  if (MenuEntryPoints::openOnline) MenuEntryPoints::openOnline();
  else engine::Engine::Current().scenes().LoadScene("OnlineLobby");
  SoundController::Play(GameSounds::clickNormal);
}

}  // namespace truco
