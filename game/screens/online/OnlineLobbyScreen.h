#pragma once
// Builds the "OnlineLobby" screen: the lobby with its filters, search and
// table list, its buttons, and the panels of the road over it (create
// table, connecting, waiting room, end of match). Also the review screens
// of these panels with sample tables and no server, for screenshots
// ("truco --screenshot F --screen OnlineRooms"): "OnlineRooms",
// "OnlineCreateTable", "OnlineConnecting", "OnlineWaitingRoom", "OnlineChat".

#include <string>
#include <vector>

namespace engine {
class Object;
class SceneManager;
}  // namespace engine

namespace truco {

class OnlineLobby;
struct LobbyRoom;

class OnlineLobbyScreen {
 public:
  // The lobby's objects; with `sample`, no session is opened.
  static OnlineLobby* Build(bool sample = false);
  // One table's button: picture, creator, seats, best-of, variant and stake.
  static engine::Object* RoomButton(engine::Object* parent, const LobbyRoom& room);
  // The menu's online button leads here.
  static void Register(engine::SceneManager& scenes);
  static std::vector<std::string> ReviewNames();
  static void RegisterReviewScreens(engine::SceneManager& scenes);
};

}  // namespace truco
