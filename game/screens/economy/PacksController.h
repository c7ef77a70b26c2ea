#pragma once
// The packs panel: a tab per pack kind with the count the backend's
// inventory holds, the chosen kind's closed pack, and its opening: one call
// to the server consumes the pack and draws its two partners, which the two
// face-down cards then reveal (name and rarity marks) as they are turned. A
// failed opening draws and reveals nothing. "Sem pacotes para abrir." when
// the kind has none. The opening is animated: the pack swells and goes, the
// cards come out face down and take touches after a second; a turned card
// goes edge-on and opens again on its front (the partner's portrait, name
// and one mark per rarity level). Main thread only.
// Paths: "Packs/Panel/Tab0" (close) .. "Tab5", "Packs/Panel/Pack/Open",
// "Packs/Panel/Pack/Card1", "../Card2", "Packs/Panel/ClosePack", "Packs/Panel/Message".

#include <array>
#include <string>
#include <vector>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Task.h"

namespace engine {
class Image;
class Object;
class Text;
}  // namespace engine

namespace truco {

class PacksController : public engine::Component {
 public:
  static inline PacksController* instance = nullptr;
  // From the opening until the face-down cards take touches.
  static constexpr double kCardsWait = 1.0;
  // From a tap on a card until its front shows.
  static constexpr float kFlipSeconds = 0.8f;
  // Kinds 1..5 -> the backend item id.
  static const char* ItemOf(int kind);

  static PacksController* Build(engine::Object* canvas);

  void OnOpenPanel(bool instantiatePack);
  void OnButtonClick(int value);
  // A tap on the closed pack.
  void OnButtonOpenPack();
  // A tap on a face-down card (1 or 2).
  void OnButtonClickCard(int idCard);
  void OnButtonClosePack();
  void OnButtonClose();

  std::array<int, 5> packsCount{};
  int lstPackOpened = 0;
  int shownKind = 0;  // the kind on show, 0 for none
  bool opened = false;
  bool opening = false;
  std::vector<int> drawn;  // what the server drew for the pack on show
  std::array<bool, 2> cardOpened{};
  bool cardsReady = false;
  std::string lastError;

  std::string txtPacksText() const;
  void OnDestroy() override;

 private:
  engine::Task OpenAnimation();
  engine::Task FlipAnimation(int idCard);

 public:

  engine::Object* panel = nullptr;
  engine::Object* pack = nullptr;
  engine::Object* openButton = nullptr;
  std::array<engine::Object*, 2> cards{};
  std::array<engine::Text*, 2> cardNames{};
  std::array<engine::Image*, 2> cardFronts{};
  std::array<engine::Image*, 2> cardPortraits{};
  std::array<std::array<engine::Object*, 4>, 2> cardMarks{};
  std::array<engine::Text*, 5> badges{};
  std::array<engine::Object*, 6> tabs{};
  engine::Text* txtPacks = nullptr;
  engine::Text* packTitle = nullptr;
  engine::Object* btnClosePackOpened = nullptr;
};

}  // namespace truco
