/*
 * Shows who sits at an online table before and during a match, in two team columns. Build makes
 * the frame once and leaves it hidden; the slots inside the columns depend on the table's size and
 * are made when seats are first set. Refresh reads the room and the road, turns the players into a
 * list of seats and passes it to SetSeats, then sets the texts, the leave button and the chat to
 * suit the road's step. Later calls find slots and their parts by object name, so those names tie
 * the methods together.
 */
#include "game/screens/online/WaitingRoomPanel.h"

#include "game/audio/SoundController.h"
#include "game/online/OnlineGameController.h"
#include "game/online/OnlineKeys.h"
#include "game/online/OnlineManager.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/menu/OfflineGameController.h"
#include "game/screens/online/ChatInline.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using Step = OnlineGameController::Step;

// Keeps pointers to what changes later and leaves the slots out, because the number of seats is
// not known yet. The leave callback captures the panel, which owns the button's whole tree.
WaitingRoomPanel* WaitingRoomPanel::Build(engine::Object* parent) {
  engine::Object* back = UiBuilder::Backdrop(parent, "WaitingRoom");
  auto* p = back->AddComponent<WaitingRoomPanel>();
  engine::Object* box = UiBuilder::Panel(back, "Box", {1500, 900})->gameObject();
  p->waitingPlayersText = UiBuilder::Label(box, "Title", "Esperando Jogadores...", 54, {1300, 80}, UiColors::Gold(), true);
  p->waitingPlayersText->gameObject()->rectTransform().anchoredPosition = {0, 370};
  p->costText = UiBuilder::Label(box, "Cost", "", 38, {1300, 60}, UiColors::Cream(), true);
  p->costText->gameObject()->rectTransform().anchoredPosition = {0, 295};
  const char* teams[2] = {"Team1", "Team2"};
  const char* captions[2] = {"Time 1", "Time 2"};
  for (int t = 0; t < 2; ++t) {
    engine::Object* column = engine::Object::Create(teams[t], box);
    UiBuilder::Place(column, {0.5f, 0.5f}, {t == 0 ? -350.f : 350.f, -20}, {620, 560});
    auto* shade = column->AddComponent<engine::Image>();
    shade->color = t == 0 ? engine::Color::Rgb8(30, 60, 110, 150) : engine::Color::Rgb8(110, 36, 30, 150);
    // The shade is decoration, so it is kept from catching presses.
    shade->raycastTarget = false;
    UiBuilder::Label(column, "Caption", captions[t], 34, {600, 50}, UiColors::Gold(), true)
        ->gameObject()->rectTransform().anchoredPosition = {0, 252};
  }
  // Looked up by the names given in the loop above; a changed name there would leave these null,
  // and the columns would then be skipped without a message.
  p->waitingPlayers1 = box->Find("Team1");
  p->waitingPlayers2 = box->Find("Team2");
  p->scoreText = UiBuilder::Label(box, "Score", "", 36, {1300, 60}, UiColors::Cream());
  p->scoreText->gameObject()->rectTransform().anchoredPosition = {0, -335};
  p->leaveButton = UiBuilder::MakeButton(box, "Leave", "Sair da mesa", UiColors::Red(), {360, 96},
                                         [p] { p->OnButtonLeave(); });
  p->leaveButton->gameObject()->rectTransform().anchoredPosition = {0, -402};
  p->chat = ChatInline::Build(box);
  p->chat->gameObject()->rectTransform().anchoredPosition = {560, -402};
  // Hidden until Refresh finds a match in play with a table to chat at.
  p->chat->gameObject()->SetActive(false);
  back->SetActive(false);
  return p;
}

void WaitingRoomPanel::Show() { gameObject()->SetActive(true); }
void WaitingRoomPanel::Hide() { gameObject()->SetActive(false); }

// Rebuilds the slots when the seat count differs from the last one built, so repeated refreshes
// keep the same objects. Half the seats go to each column: six seats give rows at y 155, 5 and
// -145.
void WaitingRoomPanel::GenerateWaitingPlayers(int seats) {
  if (built_ == seats) return;
  built_ = seats;
  const int perTeam = seats / 2;
  for (engine::Object* column : {waitingPlayers1, waitingPlayers2}) {
    if (!column) continue;
    // Clears up to three old slots per column, the team size of a table for six, which is the
    // largest this handles. They are destroyed at once because the new ones reuse the names, and a
    // lingering Slot0 could be the one Find returns.
    for (int k = 0; k < 3; ++k)
      if (engine::Object* old = column->Find("Slot" + std::to_string(k))) engine::Object::DestroyImmediate(old);
    for (int k = 0; k < perTeam; ++k) {
      engine::Object* slot = engine::Object::Create("Slot" + std::to_string(k), column);
      const float y = 155 - float(k) * 150;
      UiBuilder::Place(slot, {0.5f, 0.5f}, {0, y}, {580, 140});
      auto* frame = slot->AddComponent<engine::Image>();
      frame->color = engine::Color{0, 0, 0, 0.3f};
      frame->raycastTarget = false;
      engine::Image* portrait = UiBuilder::Picture(slot, "Image", {120, 120});
      portrait->gameObject()->rectTransform().anchoredPosition = {-210, 0};
      engine::Text* name = UiBuilder::Label(slot, "Nickname", "", 34, {400, 60}, UiColors::Cream(), true);
      name->alignment = engine::TextAnchor::MiddleLeft;
      name->translate = false;  // a name in every language
      name->gameObject()->rectTransform().anchoredPosition = {60, 0};
    }
  }
}

// Team 1 is the first column and any other number the second; index counts from 0 at the top.
// Returns null when the column or the slot does not exist, which SetSeats relies on to skip it.
engine::Object* WaitingRoomPanel::Slot(int team, int index) const {
  engine::Object* column = team == 1 ? waitingPlayers1 : waitingPlayers2;
  return column ? column->Find("Slot" + std::to_string(index)) : nullptr;
}

// Fills the slots from a list in which the teams alternate, so a table for six puts entries 0, 2
// and 4 in the first column and 1, 3 and 5 in the second. Places beyond the end of the list show
// "..." and no portrait. The slots are generated first, since the loop expects their "Nickname"
// and "Image" children.
void WaitingRoomPanel::SetSeats(const std::vector<Seat>& taken, int seats) {
  GenerateWaitingPlayers(seats);
  for (int team = 1; team <= 2; ++team)
    for (int k = 0; k < seats / 2; ++k) {
      engine::Object* slot = Slot(team, k);
      if (!slot) continue;
      // Creation place s sits in column s % 2, row s / 2.
      const size_t s = size_t(2 * k + team - 1);
      const bool filled = s < taken.size();
      auto* name = slot->Find("Nickname")->GetComponent<engine::Text>();
      auto* image = slot->Find("Image")->GetComponent<engine::Image>();
      name->text = filled ? taken[s].nickname : "...";
      image->gameObject()->SetActive(filled);
      if (filled) image->sprite = OfflineGameController::PartnerPortrait(taken[s].avatar);
    }
}

// Players are listed in the manager's order until positions are assigned, then by position, so
// names can change slots at that moment. With fewer than two seats reported there is no table to
// draw, and the panel keeps what it showed.
void WaitingRoomPanel::Refresh(OnlineManager& manager, OnlineGameController& road) {
  const int seats = manager.MaxPlayers();
  if (seats < 2) return;
  std::vector<Seat> taken;
  for (PlayerBehaviourOnline* p : manager.GetOnlinePlayers()) taken.push_back({p->GetNicknamePlayer(), p->GetAvatarId()});
  // Seated by server position once the master assigned them: place p-1.
  if (manager.EveryPositionAssigned()) {
    // Starts from blank seats so that a position without a player keeps its place and the others
    // do not move up. The list is then as long as the table.
    taken.assign(size_t(seats), {});
    for (int s = 1; s <= seats; ++s)
      if (PlayerBehaviourOnline* p = manager.FindSeat(s)) taken[size_t(s - 1)] = {p->GetNicknamePlayer(), p->GetAvatarId()};
  }
  SetSeats(taken, seats);
  // A best of 3 costs 300 coins, and a room without that property counts as best of 1, so 100. The
  // stake is shown while the pot is still 0 or missing.
  const int stake = manager.GetRoomProp(online::kMelhorDe).AsInt(1) * 100;
  const int pot = manager.GetRoomProp(online::kTotalBid).AsInt(0);
  const Step step = road.step();
  if (waitingPlayersText)
    waitingPlayersText->text = step == Step::Playing   ? "A partida começou!"
                               : step == Step::Staking ? "Apostando..."
                                                       : "Esperando Jogadores...";
  if (costText)
    costText->text = pot > 0 ? "Pote: " + std::to_string(pot) + " moedas"
                             : "Aposta " + std::to_string(stake) + " Moedas";
  if (leaveButton) leaveButton->gameObject()->SetActive(step != Step::Playing);
  if (chat) {
    chat->gameObject()->SetActive(step == Step::Playing && road.table());
    // Set on each refresh, also to null, so the chat follows the road's table and does not keep
    // one the road has dropped.
    chat->table = road.table();
  }
  if (scoreText) {
    std::string line = std::to_string(int(taken.size())) + "/" + std::to_string(seats) + " lugares";
    if (const OnlineTable* table = road.table(); table && step == Step::Playing) {
      const TrucoState& s = table->state();
      // Puts this player's team first whichever side it is on. With 7 points for the first team
      // and 4 for the second, a player of the second team reads "Nós 4 x 7 Eles".
      const int mine = TrucoState::TeamOf(manager.GetPosServer());
      const int mePoints = mine == 1 ? s.time01Point : s.time02Point;
      const int themPoints = mine == 1 ? s.time02Point : s.time01Point;
      line = "Nós " + std::to_string(mePoints) + " x " + std::to_string(themPoints) + " Eles";
    } else {
      // Counts nicknames and not entries, because the list seated by position has blanks in it:
      // four places with one blank give "3/4 lugares".
      int present = 0;
      for (const Seat& seat : taken) present += seat.nickname.empty() ? 0 : 1;
      line = std::to_string(present) + "/" + std::to_string(seats) + " lugares";
    }
    scoreText->text = line;
  }
}

// The panel does not hide itself or leave the room; that is up to onLeave. With no handler set, a
// press just plays the click.
void WaitingRoomPanel::OnButtonLeave() {
  SoundController::Play(GameSounds::clickNormal);
  if (onLeave) onLeave();
}

}  // namespace truco
