#pragma once
// The waiting room of an online table: the seats of both teams filling up
// (people as they sit, bots as the master adds them on its schedule), the
// stake each person pays and, once the backend took every stake, the pot.
// Until the match screen takes the table, it also follows the match: the
// score and the quick messages. Its leave button works until the deal.
// Paths: "<panel>/Box/Title", "<panel>/Box/Cost", "<panel>/Box/Team1|Team2/Slot<k>/Nickname|Image",
// "<panel>/Box/Score", "<panel>/Box/Leave".

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/core/Component.h"

namespace engine {
class Button;
class Image;
class Object;
class Text;
}  // namespace engine

namespace truco {

class ChatInline;
class OnlineGameController;
class OnlineManager;

class WaitingRoomPanel : public engine::Component {
 public:
  // One seat as the panel shows it.
  struct Seat {
    std::string nickname;
    int avatar = 0;
  };

  engine::Text* waitingPlayersText = nullptr;
  engine::Text* costText = nullptr;
  engine::Text* scoreText = nullptr;
  engine::Object* waitingPlayers1 = nullptr;
  engine::Object* waitingPlayers2 = nullptr;
  engine::Button* leaveButton = nullptr;
  ChatInline* chat = nullptr;
  std::function<void()> onLeave;

  static WaitingRoomPanel* Build(engine::Object* parent);

  void Show();
  void Hide();
  // From the road and the room, every frame it is shown.
  void Refresh(OnlineManager& manager, OnlineGameController& road);
  // The seats in creation order (even places team 1, odd team 2), `seats` in all.
  void SetSeats(const std::vector<Seat>& taken, int seats);
  void OnButtonLeave();

 private:
  void GenerateWaitingPlayers(int seats);
  engine::Object* Slot(int team, int index) const;
  int built_ = 0;
};

}  // namespace truco
