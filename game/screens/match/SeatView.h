#pragma once
// The look of one seat: portrait in its team frame, rank badge, name plate,
// the turn marker (a ring that fills as the turn begins, with a glow), the
// face-down hand fanned beside the portrait, and the talk balloon with its
// text or signal picture. The local seat keeps its object over the hand
// area, where its played cards leave from, and shows its portrait in the
// corner. It holds the seat's objects (the match view makes them with the
// seat and talks through them); the art goes on them once the screen
// dresses the table. Only looks: it never changes the match.

#include <string>
#include <vector>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"

namespace engine {
class Image;
class Object;
class Text;
}  // namespace engine

namespace truco {

class BalloonController;
class PlayerBehaviour;

class SeatView : public engine::Component {
 public:
  // The local seat's turn in words, shown with its glow.
  static constexpr const char* kTurnWords = "txtSuaVez";
  // The look of `seat`; null without one.
  static SeatView* Of(const PlayerBehaviour* seat);
  // Dresses the seat's look (made when missing). Balloons go to `overlay`
  // so that cards on the table never cover them.
  static SeatView* Attach(PlayerBehaviour* seat, engine::Object* overlay);

  engine::Object* playerTurn = nullptr;
  engine::Text* txtPlayerName = nullptr;
  engine::Image* imgPatente = nullptr;
  engine::Image* imgPlayer = nullptr;
  engine::Image* imgMoldura = nullptr;
  engine::Object* rectCheatCards = nullptr;
  engine::Object* rectCardsHand = nullptr;
  std::vector<engine::Ref<engine::Object>> listCardsOnHandObjs;
  BalloonController* ballonController = nullptr;
  // Online the turn clock fills the ring (TurnClocks); offline it sweeps in.
  bool timed = false;

  // The seat's name, picture and frame as the table shows them; the seat's
  // internal name (logs, the special hand's panel) follows.
  void UpdatePlayerUI(int idAvatar, const std::string& nickname, int level, const std::string& urlAvatar,
                      bool moldura);
  void UpdatePlayerUIPredefined(int idAvatar, const std::string& nicknameToUse, int idAvatarBot, bool moldura);
  void UpdateMoldura(bool moldura);
  const std::string& shownName() const { return shownName_; }
  int avatarId() const { return avatarId_; }
  void SetSeat(PlayerBehaviour* seat) { seat_ = seat; }

  void LateUpdate() override;

  // The face-down cards of this deal that have reached the hand, and those
  // still flying to it.
  struct DealtCards {
    int landed = 0;
    int flying = 0;
  };
  DealtCards CountDealt() const;

  PlayerBehaviour* seat() const { return seat_; }
  engine::Image* glow() const { return glow_; }

 private:
  void Layout(engine::Object* overlay);
  void UpdateFrame();
  void UpdateTurn();
  void UpdateHand();
  void UpdateBalloon();

  PlayerBehaviour* seat_ = nullptr;
  std::string shownName_;
  int avatarId_ = 0;
  bool dressed_ = false;
  engine::Image* glow_ = nullptr;
  engine::Image* balloonPicture_ = nullptr;
  engine::Vec2 fanDirection_{1, 0};
  bool turnShown_ = false;
  float turnSince_ = 0;
  int fanned_ = -1;
};

}  // namespace truco
