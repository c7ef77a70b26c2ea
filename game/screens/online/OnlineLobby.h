#pragma once
// The "OnlineLobby" screen's behaviour: the open tables of the room service
// with their creator, variant, best-of, occupancy and stake; filters by
// seats per team, variant and best-of (pressing the active one again clears
// it); a search by creator; joining the chosen table once its stake is
// affordable (a second click on the selected table joins it; with one table
// listed and nothing selected, the join button takes it); the quick game;
// creating a table. It follows the session's road: the connecting panel
// while signing in, connecting or joining (its cancel works at every step),
// the waiting room once seated, the end panel when the pot is settled, and
// every refusal said in a dialog. Main thread only.
//
// Paths: "LobbyCanvas/Top/Back", "LobbyCanvas/Filters/Players/Option1..3",
// "../Modalidade/Option1..3", "../Rodadas/Option1..3", "LobbyCanvas/Search",
// "LobbyCanvas/Rooms/Viewport/Content/<room name>", "LobbyCanvas/Bottom/Join",
// "../Quick", "../Create", "LobbyCanvas/NoGames".

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/screens/online/LobbyRoom.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Singleton.h"
#include "platform/rooms/client/RoomClientListener.h"

namespace engine {
class Button;
class Image;
class InputField;
class Object;
class Text;
}  // namespace engine

namespace truco {

class ConnectingPanel;
class CreateTablePanel;
class OnlineEndPanel;
class OnlineGameController;
class WaitingRoomPanel;
struct MatchConfig;

class OnlineLobby : public engine::Singleton<OnlineLobby>, public rooms::RoomClientListener {
 public:
  static constexpr const char* Tag = "OnlineLobby";
  static constexpr double kRefreshSeconds = 0.8;

  engine::Text* textNickname = nullptr;
  engine::Text* textGold = nullptr;
  engine::Button* joinButton = nullptr;
  engine::InputField* inputSearch = nullptr;
  engine::Object* noGamesText = nullptr;
  engine::Object* roomButtonParent = nullptr;
  // The filter chips: seats per team 1..3, variant 1..3, best-of 1, 3, 5.
  std::array<engine::Image*, 3> playersButtons{}, modalidadeButtons{}, rodadasButtons{};
  ConnectingPanel* connecting = nullptr;
  CreateTablePanel* createPanel = nullptr;
  WaitingRoomPanel* waitingRoom = nullptr;
  OnlineEndPanel* endPanel = nullptr;
  // Makes one table's button under the list (set by the screen).
  std::function<engine::Object*(engine::Object* parent, const LobbyRoom& room)> makeRoomButton;
  // Opens the lobby on these tables and no session (the review screens).
  bool sample = false;

  static engine::Color colorSelected() { return engine::Color{1, 1, 1, 1}; }
  static engine::Color colorUnselected() { return engine::Color::Rgb8(135, 81, 51); }
  static engine::Color colorRoomSelected() { return engine::Color::Rgb8(60, 25, 9); }
  static engine::Color colorRoomNormal() { return engine::Color::Rgb8(111, 65, 44); }

  std::string currentSelected;
  std::map<std::string, rooms::RoomInfo> cachedRoomList;
  int players = 0, modalidade = 0, melhorde = 0;  // 0: no filter

  void OnButtonPlayers(int t);
  void OnButtonModalidade(int m);
  void OnButtonRodadas(int b);
  void OnSearchChanged();
  void OnClickRoomButton(const std::string& name);
  void OnButtonJoin();
  void OnButtonFastGame();
  void OnButtonCreate();
  void OnButtonTopMenu();
  // True when the table must be hidden.
  bool FilterRoom(const std::string& roomName) const;
  // The table buttons shown now, in list order.
  std::vector<std::string> ShownRooms() const;

  void OnRoomListUpdate(const std::vector<rooms::RoomInfo>& rooms) override;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  OnlineGameController* Road() const;
  void RebuildList();
  void ApplyFilters();
  void ColourRooms();
  void Choose(std::array<engine::Image*, 3>& chips, int& filter, int value, int index);
  void ShowRefusal();
  void FollowRoad();
  void Create(const MatchConfig& config);
  void BackToMenu();

  std::map<std::string, engine::Object*> buttons_;
  double nextRefresh_ = 0;
  int lastStep_ = -1;
  bool listening_ = false;
  bool failureShown_ = false;
};

}  // namespace truco
