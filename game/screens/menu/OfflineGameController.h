#pragma once
// The menu's setup panel for an offline match: players per team, best-of and
// variant (each an option row, the chosen option in clrOn and the others in
// apagado), the avatars of the local team's slots with a chooser of the
// owned partners, and the start buttons. The choices live in the local
// store and are copied into DesafiosController's class-wide settings, which
// the match screen reads. A stored value no match can use reads as the
// default, so a damaged store never blocks the start button. The back key
// closes the chooser.
//
// The menu screen supplies two seams, so the match library needs no screen
// code: how a screen is opened through the loading screen (QMTools), and how
// a chooser card looks.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/ui/Sprite.h"

namespace engine {
class Image;
class Object;
class Text;
}  // namespace engine

namespace truco {

class OfflineGameController : public engine::Component {
 public:
  // Opens a screen through the loading screen; unset, loads it directly.
  std::function<void(const std::string&)> loadScreen;
  // Makes the card of one partner in the chooser: a pressable object named
  // "perfil_<id>" (id 0: the photo card, "perfil_photo"), with a PlayerPerfil
  // to tint it; unset, a plain picture button.
  using CardFactory = std::function<engine::Object*(engine::Object* parent, int partnerId, bool chosen)>;
  CardFactory makeChooserCard;
  // After the player's pictures changed (the menu's profile follows).
  std::function<void()> onProfileChanged;

  std::array<engine::Image*, 3> imgQntPlayers{};
  std::array<engine::Image*, 3> imgQntRounds{};
  std::array<engine::Image*, 3> imgQntModalidade{};
  std::array<engine::Image*, 3> imgQntDificuldade{};
  std::array<engine::Image*, 3> imgQntPcos{};  // the slot frames
  std::array<engine::Image*, 3> imgPcos{};     // the portraits in them
  std::array<engine::Text*, 3> txtPcos{};      // partner names under them
  engine::Color clrOn = engine::Color::Rgb8(236, 196, 96);
  engine::Color apagado{0.38431373f, 0.18431373f, 0.06666667f, 1};
  engine::Color clrOff = engine::Color::Rgb8(40, 46, 54);  // a chooser card not owned
  engine::Object* panelPerfil = nullptr;   // the chooser (its backdrop)
  engine::Object* chooserContent = nullptr;  // where the partner cards go
  engine::Object* photoAvatarButton = nullptr;  // the photo card, while offered
  int auxIdPco = 1;

  void OnEnable() override;
  void OnDisable() override;

  void CheckPlayers();
  void CheckMelhorDe();
  void CheckModalidade();
  void CheckDificuldade();
  // Shows the stored avatars of the three slots.
  void LoadPerfilImage();

  void OnButtonChangePlayers(int value);
  void OnButtonChangeMelhorDe(int value);
  void OnButtonChangeModalidade(int value);
  void OnButtonChangeDificuldade(int value);
  void OnButtonChangePco(int idPco);
  void OnButtonPhotoAvatar();
  void OnButtonClosePerfil();
  void OnButtonStartGame();
  void OnButtonStartOnlineGame();
  // A partner card of the chooser was tapped (idPerfil = partner id - 1).
  void OnChoosePartner(int idPerfil);

  // The local team as the store has it, copied into the match settings.
  static void LoadLocalTeamProfile();
  // The stored choices, read as the nearest value a match can use.
  static int StoredPlayers();
  static int StoredMelhorDe();
  static int StoredModalidade();
  static int StoredDificuldade();
  // The portrait of a partner index (a drawn face when there is no picture).
  static engine::SpritePtr PartnerPortrait(int index);
  // The player's downloaded photo, or null.
  static engine::SpritePtr ProfilePhoto();
  // Owned partner ids, in id order.
  static std::vector<int> OwnedPartners();

 private:
  void Tint(const std::array<engine::Image*, 3>& images, int chosen) const;
  void BuildChooser();
  // One avatar never sits in two slots: choosing one that another slot holds swaps them.
  static bool CanChange(int slot, int idPerfil);

  int backListener_ = 0;
};

}  // namespace truco
