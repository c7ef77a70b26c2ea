/*
 * Keeps the lobby screen in step with the session's controller, called the road here, by polling
 * its step on each update and showing the panel that step calls for. Room lists arrive separately
 * through the listener, are merged into cachedRoomList and become buttons, which the filters then
 * hide or show without rebuilding them. Joining, creating and the quick game are requests to the
 * road: a refusal can come back at once, while progress is seen later as a step change in
 * FollowRoad. Sample mode uses none of this and never opens a session from Start.
 */
#include "game/screens/online/OnlineLobby.h"

#include <algorithm>

#include "game/audio/SoundController.h"
#include "game/match/rules/MatchConfig.h"
#include "game/online/OnlineGameController.h"
#include "game/online/OnlineKeys.h"
#include "game/online/OnlineManager.h"
#include "game/screens/MessageManager.h"
#include "game/screens/QMTools.h"
#include "game/screens/YesNoMenu.h"
#include "game/screens/online/BadConnection.h"
#include "game/screens/online/ConnectingPanel.h"
#include "game/screens/online/CreateTablePanel.h"
#include "game/screens/online/OnlineEndPanel.h"
#include "game/screens/online/OnlineSession.h"
#include "game/screens/online/WaitingRoomPanel.h"
#include "game/state/Prefs.h"
#include "game/util/FormatterUtils.h"
#include "game/util/Logg.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Time.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using Step = OnlineGameController::Step;

namespace {

// Lowers byte by byte. The unsigned char parameter matters because tolower is undefined for
// negative values other than EOF.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// The steps between asking for a seat and playing. Falling back from one of these to Lobby means
// the attempt ended, which is when FollowRoad looks for a refusal to show.
bool IsTableStep(int step) {
  return step == int(Step::Joining) || step == int(Step::Waiting) || step == int(Step::Staking);
}

}  // namespace

// Fetched anew on each use rather than stored, because a restart can replace the controller. Null
// without a session, so callers check it.
OnlineGameController* OnlineLobby::Road() const {
  OnlineSession* s = OnlineSession::Current();
  return s ? s->controller() : nullptr;
}

void OnlineLobby::Start() {
  if (textNickname) textNickname->text = Prefs::GetNickname();
  if (joinButton) joinButton->interactable = false;
  for (auto* group : {&playersButtons, &modalidadeButtons, &rodadasButtons})
    for (engine::Image* chip : *group)
      if (chip) chip->color = colorUnselected();
  if (createPanel) createPanel->onConfirm = [this](const MatchConfig& config) { Create(config); };
  // Only asks the road to leave; the waiting room is hidden by FollowRoad once the step is back at
  // Lobby.
  if (waitingRoom) waitingRoom->onLeave = [this] {
    if (OnlineGameController* c = Road()) c->LeaveTable();
  };
  if (endPanel) {
    endPanel->onLobby = [] {
      if (OnlineSession* s = OnlineSession::Current()) s->Restart();
    };
    endPanel->onMenu = [this] { BackToMenu(); };
  }
  // Stops before any session is opened and shows the stored credits. listening_ stays false, so
  // OnDestroy has no listener to remove.
  if (sample) {
    if (textGold) textGold->text = FormatterUtils::ToStringNumber(Prefs::GetCreditos());
    return;
  }
  OnlineSession* session = OnlineSession::Open();
  // A road that ended, or a lost seat the player walked away from: a new
  // one; the continue button's road is followed to its end.
  if (OnlineGameController* c = session->controller();
      c && !session->continuing() && (c->over() || c->step() == Step::Lost))
    session->Restart();
  session->manager()->client().AddListener(this);
  listening_ = true;
  // Run once here so that the right panel is up without waiting for the first Update.
  FollowRoad();
}

// BackToMenu closes the session before the scene changes, so there may be no client left to
// unregister from.
void OnlineLobby::OnDestroy() {
  if (listening_)
    if (OnlineSession* s = OnlineSession::Current(); s && s->manager()) s->manager()->client().RemoveListener(this);
  listening_ = false;
  Singleton<OnlineLobby>::OnDestroy();
}

void OnlineLobby::Update() {
  if (sample) return;
  FollowRoad();
  // The coin text is renewed every 0.8 seconds, while the road's step is followed on each call.
  if (engine::Time::time() >= nextRefresh_) {
    nextRefresh_ = engine::Time::time() + kRefreshSeconds;
    if (OnlineGameController* c = Road(); c && textGold) textGold->text = FormatterUtils::ToStringNumber(int(c->Coins()));
  }
}

// The old step is kept in previous before lastStep_ is overwritten. Panels are shown again on each
// call so that their text stays current; one-time effects such as dialogs and sounds depend on
// changed.
void OnlineLobby::FollowRoad() {
  OnlineGameController* c = Road();
  if (!c) return;
  const int step = int(c->step());
  const bool changed = step != lastStep_;
  const int previous = lastStep_;
  lastStep_ = step;
  switch (c->step()) {
    case Step::Idle:
    case Step::SigningIn:
    case Step::Connecting:
      if (connecting) connecting->Show(c->connectingText(), [this] { BackToMenu(); });
      break;
    case Step::Lobby:
      if (waitingRoom) waitingRoom->Hide();
      if (!c->Browsing()) {
        // Back from a table the panel stays down while the lobby is rejoined.
        if (connecting && !IsTableStep(previous) && !connecting->IsShown())
          connecting->Show(c->connectingText(), [this] { BackToMenu(); });
      } else if (connecting) {
        connecting->Hide();
      }
      // Speaks once per failed attempt: going from Joining to Lobby with a refusal opens the
      // dialog, and on the next call previous is already Lobby.
      if (changed && IsTableStep(previous) && !c->refusal().empty()) ShowRefusal();
      break;
    case Step::Joining:
      // Cancelling here gives up the seat but keeps the session, unlike the other connecting
      // steps, where cancel goes back to the menu.
      if (connecting) connecting->Show(c->connectingText(), [this] {
        if (OnlineGameController* road = Road()) road->LeaveTable();
      });
      break;
    case Step::Waiting:
    case Step::Staking:
    case Step::Playing:
      if (connecting) connecting->Hide();
      if (createPanel) createPanel->Close();
      if (waitingRoom) {
        waitingRoom->Show();
        // Refreshed on each call, so the panel follows the table while the step itself stays the
        // same.
        if (OnlineSession* s = OnlineSession::Current()) waitingRoom->Refresh(*s->manager(), *c);
      }
      break;
    case Step::Lost:
    case Step::Rejoining:
    case Step::Reporting:
      if (waitingRoom) waitingRoom->Hide();
      if (connecting) connecting->Show(c->connectingText(), [this] { BackToMenu(); });
      break;
    case Step::Done:
      // Only on arrival, since Show plays a sound and would repeat it on each update.
      if (changed) {
        if (connecting) connecting->Hide();
        if (waitingRoom) waitingRoom->Hide();
        if (endPanel) endPanel->Show(*c);
      }
      break;
    case Step::Failed:
      if (changed && !failureShown_) {
        failureShown_ = true;
        if (connecting) connecting->Hide();
        if (waitingRoom) waitingRoom->Hide();
        SoundController::Play(GameSounds::denied);
        // A way back to a match that failed says why in the player's words.
        const bool lost = c->lossKind() != ConnectionLoss::None;
        MessageManager::Show(lost ? BadConnection::Words(c->lossKind()) : c->error(),
                             {.onclose = [this] { BackToMenu(); }});
      }
      break;
  }
  // Leaving Failed re-arms the dialog, so a later failure is reported too.
  if (step != int(Step::Failed)) failureShown_ = false;
}

void OnlineLobby::ShowRefusal() {
  OnlineGameController* c = Road();
  if (!c || c->refusal().empty()) return;
  SoundController::Play(GameSounds::denied);
  // A positive refused stake marks a refusal for lack of coins, which offers the way to the menu;
  // other refusals get a plain message.
  if (c->refusedStake() > 0) {
    // The not-enough-coins panel: coins are earned from the menu.
    YesNoMenu::Show("Moedas insuficientes", c->refusal() + " Voltar ao menu para ganhar moedas?",
                    [this] { BackToMenu(); });
    return;
  }
  MessageManager::Show(c->refusal());
}

// The list is treated as changes, not as a full replacement: a room that is closed, hidden or
// removed is erased, and rooms not mentioned stay cached.
void OnlineLobby::OnRoomListUpdate(const std::vector<rooms::RoomInfo>& rooms) {
  for (const rooms::RoomInfo& r : rooms) {
    if (r.isOpen && r.isVisible && !r.removedFromList) cachedRoomList[r.name] = r;
    else cachedRoomList.erase(r.name);
  }
  RebuildList();
}

// Destroys and remakes the buttons on each list change, in name order because the cache is a
// sorted map. The selection survives by name, not by button.
void OnlineLobby::RebuildList() {
  if (!roomButtonParent) return;
  for (auto& [name, button] : buttons_) engine::Object::Destroy(button);
  buttons_.clear();
  for (const auto& [name, info] : cachedRoomList) {
    if (info.customProperties.empty() || !makeRoomButton) continue;
    engine::Object* button = makeRoomButton(roomButtonParent, LobbyRoom::From(info));
    if (!button) continue;
    button->SetName(name);
    // The name is copied into the callback, because the cache entry it comes from can be erased by
    // a later update.
    if (auto* b = button->GetComponent<engine::Button>()) b->AddListener([this, name] { OnClickRoomButton(name); });
    buttons_[name] = button;
  }
  if (noGamesText) noGamesText->SetActive(cachedRoomList.empty());
  // A selection whose table has gone is dropped before ApplyFilters, which may enable the join
  // button again if exactly one table is shown.
  if (!currentSelected.empty() && !buttons_.count(currentSelected)) {
    currentSelected.clear();
    if (joinButton) joinButton->interactable = false;
  }
  ApplyFilters();
  ColourRooms();
}

// The first failed test hides the table, and a filter of 0 passes all. The search matches any part
// of the creator's name, ignoring ASCII case: "ana" finds "Mariana". Seats are compared per team,
// so a room for 4 players matches the filter 2.
bool OnlineLobby::FilterRoom(const std::string& roomName) const {
  auto it = cachedRoomList.find(roomName);
  if (it == cachedRoomList.end()) {
    Logg::LogInfo(Tag, "FilterRoom failed no roomname key");
    return true;
  }
  const LobbyRoom room = LobbyRoom::From(it->second);
  const std::string search = inputSearch ? Lower(inputSearch->text()) : std::string();
  if (!search.empty() && Lower(room.creator).find(search) == std::string::npos) return true;
  if (modalidade != 0 && modalidade != room.modalidade) return true;
  if (melhorde != 0 && melhorde != room.melhorDe) return true;
  if (players != 0 && players != room.SeatsPerTeam()) return true;
  // The ordinary lobby lists no cup gatherings.
  return room.worldcup;
}

void OnlineLobby::ApplyFilters() {
  // Visibility must be set before ShownRooms is called below, since that reads it back from the
  // buttons.
  for (auto& [name, button] : buttons_) button->SetActive(!FilterRoom(name));
  // With one table listed the join button takes it, selected or not.
  if (joinButton) joinButton->interactable = !currentSelected.empty() || ShownRooms().size() == 1;
}

std::vector<std::string> OnlineLobby::ShownRooms() const {
  std::vector<std::string> shown;
  for (const auto& [name, button] : buttons_)
    if (button->activeSelf()) shown.push_back(name);
  return shown;
}

void OnlineLobby::ColourRooms() {
  for (auto& [name, button] : buttons_)
    if (auto* image = button->GetComponent<engine::Image>())
      image->color = name == currentSelected ? colorRoomSelected() : colorRoomNormal();
}

// Clears the row, then lights at most one chip. With best of 3 active, pressing 3 resets the
// filter to 0, while pressing 5 sets 5 and lights index 2.
void OnlineLobby::Choose(std::array<engine::Image*, 3>& chips, int& filter, int value, int index) {
  SoundController::Play(GameSounds::clickNormal);
  for (engine::Image* chip : chips)
    if (chip) chip->color = colorUnselected();
  if (filter == value) {
    filter = 0;
  } else {
    filter = value;
    if (chips[size_t(index)]) chips[size_t(index)]->color = colorSelected();
  }
  ApplyFilters();
}

void OnlineLobby::OnButtonPlayers(int t) { Choose(playersButtons, players, t, t - 1); }
void OnlineLobby::OnButtonModalidade(int m) { Choose(modalidadeButtons, modalidade, m, m - 1); }
// Integer division turns 1, 3, 5 into chip indexes 0, 1, 2.
void OnlineLobby::OnButtonRodadas(int b) { Choose(rodadasButtons, melhorde, b, b / 2); }
void OnlineLobby::OnSearchChanged() { ApplyFilters(); }

// The comparison must come before currentSelected is overwritten, or the first click would already
// join. A repeated click leaves the sound to OnButtonJoin, so it plays once.
void OnlineLobby::OnClickRoomButton(const std::string& name) {
  const bool again = currentSelected == name;
  currentSelected = name;
  ColourRooms();
  if (joinButton) joinButton->interactable = true;
  if (again) OnButtonJoin();
  else SoundController::Play(GameSounds::clickNormal);
}

void OnlineLobby::OnButtonJoin() {
  SoundController::Play(GameSounds::clickNormal);
  // With nothing selected, a lone shown table is taken; with none or several, the press does
  // nothing more.
  if (currentSelected.empty()) {
    const std::vector<std::string> shown = ShownRooms();
    if (shown.size() != 1) return;
    currentSelected = shown.front();
    ColourRooms();
  }
  if (!buttons_.count(currentSelected)) {
    Logg::LogInfo(Tag, "No existent room=" + currentSelected);
    if (joinButton) joinButton->interactable = false;
    return;
  }
  OnlineGameController* c = Road();
  if (!c) return;
  // A true result only means the request was taken up; the panels follow from the road's steps.
  if (!c->JoinTable(currentSelected)) ShowRefusal();
}

void OnlineLobby::OnButtonFastGame() {
  SoundController::Play(GameSounds::clickNormal);
  OnlineGameController* c = Road();
  if (!c) return;
  // Joining needs nothing here because FollowRoad shows the progress, and NotReady leaves the
  // screen as it is.
  switch (c->QuickGame()) {
    case OnlineGameController::QuickResult::Joining:
    case OnlineGameController::QuickResult::NotReady: break;
    case OnlineGameController::QuickResult::NoFunds: ShowRefusal(); break;
    case OnlineGameController::QuickResult::NoTable:
      // Nobody is waiting: a one-game table of two against two, in the variant the player picks.
      Prefs::SetQtnPlayers(2);
      Prefs::SetMelhorDe(1);
      // The quick panel fixes 2 x 2 and best of 1 by itself; storing them above also makes the
      // next ordinary create panel start from those values.
      if (createPanel) createPanel->Open(true);
      break;
  }
}

void OnlineLobby::OnButtonCreate() {
  SoundController::Play(GameSounds::clickNormal);
  if (createPanel) createPanel->Open(false);
}

// On a refusal the panel stays open, so the player can change the choices and confirm again.
void OnlineLobby::Create(const MatchConfig& config) {
  OnlineGameController* c = Road();
  if (!c) return;
  if (c->CreateTable(config)) {
    if (createPanel) createPanel->Close();
    return;
  }
  ShowRefusal();
}

void OnlineLobby::OnButtonTopMenu() {
  SoundController::Play(GameSounds::clickNormal);
  BackToMenu();
}

// The common way out for the back button, the cancels and the failure dialog. The session is
// closed before the scene load is requested, so the road does not outlive the lobby on this path.
void OnlineLobby::BackToMenu() {
  OnlineSession::Close();
  QMTools::LoadScene("GameMenu");
}

}  // namespace truco
