#pragma once
// The packs panel: a tab per pack kind with the count the backend's
// inventory holds, the chosen kind's closed pack, and its opening: one call
// to the server consumes the pack and draws its two partners, which the two
// face-down cards then reveal (name and rarity marks) as they are turned. A
// failed opening draws and reveals nothing. "Sem pacotes para abrir." when
// the kind has none. Main thread only.
// Paths: "Packs/Panel/Tab0" (close) .. "Tab5", "Packs/Panel/Pack/Open",
// "Packs/Panel/Pack/Card1", "../Card2", "Packs/Panel/ClosePack", "Packs/Panel/Message".

#include <array>
#include <string>
#include <vector>

#include "platform/engine/core/Component.h"

namespace engine {
class Object;
class Text;
}  // namespace engine

namespace truco {

class PacksController : public engine::Component {
 public:
  static inline PacksController* instance = nullptr;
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
  std::string lastError;

  std::string txtPacksText() const;
  void OnDestroy() override;

  engine::Object* panel = nullptr;
  engine::Object* pack = nullptr;
  engine::Object* openButton = nullptr;
  std::array<engine::Object*, 2> cards{};
  std::array<engine::Text*, 2> cardNames{};
  std::array<engine::Text*, 2> cardRarity{};
  std::array<engine::Text*, 5> badges{};
  std::array<engine::Object*, 6> tabs{};
  engine::Text* txtPacks = nullptr;
  engine::Text* packTitle = nullptr;
  engine::Object* btnClosePackOpened = nullptr;
};

}  // namespace truco
