#pragma once
// The panel that sets up a new online table: seats per team, variant and
// best-of (kept in the store as the menu's choices), the stake they make
// (best-of x 100 coins) against the coins the backend holds, and the
// create button. Opened for a quick game with nobody waiting, it offers
// only the variant of a one-game table of two against two.
// Paths: "<panel>/Box/Players|Modalidade|Rodadas/Option1..3",
// "<panel>/Box/Stake", "<panel>/Box/Confirm", "<panel>/Box/Close".

#include <array>
#include <functional>

#include "platform/engine/core/Component.h"

namespace engine {
class Image;
class Object;
class Text;
}  // namespace engine

namespace truco {

struct MatchConfig;

class CreateTablePanel : public engine::Component {
 public:
  std::array<engine::Image*, 3> imgPlayers{}, imgModalidade{}, imgRodadas{};
  engine::Text* title = nullptr;
  engine::Text* costText = nullptr;
  engine::Object* playersRow = nullptr;
  engine::Object* rodadasRow = nullptr;
  std::function<void(const MatchConfig&)> onConfirm;

  static CreateTablePanel* Build(engine::Object* parent);

  // quick: the quick game's table (2 x 2, best of 1), only the variant to choose.
  void Open(bool quick);
  void Close();
  bool IsOpen() const;
  bool quick() const { return quick_; }

  void OnButtonPlayers(int n);
  void OnButtonModalidade(int m);
  void OnButtonRodadas(int b);
  void OnButtonConfirm();
  void OnButtonClose();

 private:
  void Refresh();
  bool quick_ = false;
};

}  // namespace truco
