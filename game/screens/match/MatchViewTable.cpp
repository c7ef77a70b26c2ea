// The table before play: its layout, the seats and the card places.

#include <algorithm>
#include <string>
#include <vector>

#include "game/art/TableLayout.h"
#include "game/audio/SoundController.h"
#include "game/audio/TextController.h"
#include "game/economy/Itens.h"
#include "game/match/MatchContext.h"
#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "game/screens/match/BalloonController.h"
#include "game/screens/match/InterfaceController.h"
#include "game/screens/match/MatchView.h"
#include "game/screens/match/ScenarioController.h"
#include "game/screens/match/SeatView.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Debug;

// Only a dressed table stops the music, and only when a sound controller exists. The table itself
// is built in a task, because BuildTable waits a moment first.
void MatchView::Start() {
  if (scene.interfaceController) scene.interfaceController->Reset();
  if (dressed_ && SoundController::HasInstance()) SoundController::instance()->StopMusic();
  StartTask(BuildTable());
}

// The order matters: InstantiateBackground sets scenarioController, and both the seats and the
// card places are looked up in it. tableReady is set last, so it never announces a half-built
// table. Settings that fail Validate end the task before anything is made, and tableReady is left
// as it was.
engine::Task MatchView::BuildTable() {
  co_await engine::WaitForSeconds(0.1);
  if (std::string problem = scene.trucoController->settings().Validate(); !problem.empty()) {
    Debug::LogError("Invalid match settings: " + problem);
    co_return;
  }
  const auto& layouts = TableLayout::All();
  levelBackgroundIndex = engine::Engine::Current().random().Range(0, int(layouts.size()));
  InstantiateBackground(layouts[levelBackgroundIndex]);
  // The presence of seat profiles picks the online path, not an online flag.
  if (!scene.trucoController->context->seatProfiles.empty()) InstantiateOnlinePlayers();
  else InstantiateOfflinePlayers();
  SetupCardsPositions();
  tableReady = true;
}

// Gives an item number counted from 1, which is why callers subtract one before passing it as an
// avatar id. idValue is the opponent's index, from 0. Outside a cup it is ignored: each call draws
// afresh, so two opponents can get the same number.
int MatchView::GetBotLevel(int idValue) const {
  const MatchSettings& s = scene.trucoController->settings();
  if (s.campanha == 0) {
    engine::Random& rng = engine::Engine::Current().random();
    const int n = s.partnerPictureCount;
    return n <= 99 ? rng.Range(1, n) : rng.Range(1, 101);
  }
  // Offline cup (the online cup's rule belongs to the online layer).
  if (s.cupRound == 0) return 101 + idValue;
  const int t = s.cupOpponentTeam;
  // Each team starts two numbers after the one before: team 3 gives 103 for idValue 0 and 104 for
  // idValue 1, team 16 gives 129 and 130. A team outside 3 to 16 gives 0.
  return t >= 3 && t <= 16 ? 97 + 2 * t + idValue : 0;
}

void MatchView::InstantiateBackground(const TableLayout& layout) {
  engine::Object* parent = scene.background ? scene.background : gameObject();
  scenarioController = ScenarioController::Build(layout, parent);
}

// Turns the seats so that the local one shows as number 1. With four seats and local seat 3, seats
// 3 and 4 show as 1 and 2, while seat 1 gives -1 and wraps to 3, and seat 2 gives 0 and wraps to
// 4. If either seat number is out of range, the seat comes back unturned.
int MatchView::ShownNumber(int seat) const {
  const int n = 2 * scene.trucoController->settings().qntPlayers;
  const int me = scene.trucoController->context->localSeat;
  if (seat < 1 || seat > n || me < 1 || me > n) return seat;
  const int d = seat - me + 1;
  return d > 0 ? d : d + n;
}

// Appends in seat order, so in a list that starts empty, seat s has its card place at index s - 1.
// It needs the scenery already built.
void MatchView::SetupCardsPositions() {
  const int qntPlayers = scene.trucoController->settings().qntPlayers;
  // By seat, each where its seat shows.
  for (int seat = 1; seat <= 2 * qntPlayers; ++seat)
    cardsPositions.push_back(
        scenarioController->canvasCardsOnTable[TableLayout::SeatPlace(qntPlayers, ShownNumber(seat))]);
}

void MatchView::InstantiateOnlinePlayers() {
  // The seat templates by where they show, for 1, 2 and 3 players a team.
  static const std::vector<std::vector<const char*>> kShown = {
      {"playerBottom", "playerTop"},
      {"playerBottom", "playerTopSideRight", "playerTop", "playerTopSideLeft"},
      {"playerBottom", "playerBottomSideRight", "playerTopSideRight", "playerTop", "playerTopSideLeft",
       "playerBottomSideLeft"}};
  // The clamp keeps the row index between 0 and 2; two players a team pick row 1, with four names.
  const auto& names = kShown[size_t(std::clamp(scene.trucoController->settings().qntPlayers, 1, 3) - 1)];
  const auto& profiles = scene.trucoController->context->seatProfiles;
  for (int seat = 1; seat <= int(names.size()); ++seat) {
    // A seat with no profile still gets a player, made from a default profile, so the table is
    // always full.
    const MatchContext::SeatProfile p =
        seat <= int(profiles.size()) ? profiles[size_t(seat - 1)] : MatchContext::SeatProfile{};
    // Online the bots sit as people do: a name, a portrait, a frame.
    InstantiatePlayers(names[size_t(ShownNumber(seat) - 1)], seat, p.avatar, "", false, p.level, p.nickname);
  }
}

// The template names are fixed for a local player in seat 1, where ShownNumber changes nothing.
// Odd seats are partners from the saved slots, even seats are opponents numbered 0, 1, 2 for
// GetBotLevel. Any other team size leaves just the local player.
void MatchView::InstantiateOfflinePlayers() {
  const MatchSettings& s = scene.trucoController->settings();
  const LocalTeamProfile& me = s.localProfile;
  InstantiatePlayers("playerBottom", 1, me.idAvatar, me.urlAvatar, false, me.level, me.nickname);
  switch (s.qntPlayers) {
    case 1:
      InstantiatePlayers("playerTop", 2, GetBotLevel(0) - 1, "", true, -1, "");
      break;
    case 2:
      InstantiatePlayers("playerTopSideRight", 2, GetBotLevel(0) - 1, "", true, -1, "");
      InstantiatePlayers("playerTop", 3, me.partnerSlot2, "", true, -1, "");
      InstantiatePlayers("playerTopSideLeft", 4, GetBotLevel(1) - 1, "", true, -1, "");
      break;
    case 3:
      InstantiatePlayers("playerBottomSideRight", 2, GetBotLevel(0) - 1, "", true, -1, "");
      InstantiatePlayers("playerTopSideRight", 3, me.partnerSlot2, "", true, -1, "");
      InstantiatePlayers("playerTop", 4, GetBotLevel(1) - 1, "", true, -1, "");
      InstantiatePlayers("playerTopSideLeft", 5, me.partnerSlot3, "", true, -1, "");
      InstantiatePlayers("playerBottomSideLeft", 6, GetBotLevel(2) - 1, "", true, -1, "");
      break;
  }
}

// Appends to tc.players, so callers must add seats in rising order for the list to follow the seat
// numbers.
PlayerBehaviour* MatchView::InstantiatePlayers(const std::string& playerObj, int position, int idAvatar,
                                               const std::string& urlAvatar, bool predefinedAvatar, int level,
                                               const std::string& nickname, std::optional<bool> botFemale,
                                               int avatarIdBot) {
  TrucoController& tc = *scene.trucoController;
  engine::Object* place =
      scenarioController->seats[TableLayout::SeatPlace(tc.settings().qntPlayers, ShownNumber(position))];
  engine::Object* o = MakeSeat(playerObj, place);
  o->rectTransform().anchoredPosition = {0, 0};
  o->rectTransform().localScale = {1, 1, 1};
  o->rectTransform().localEulerAngles = {};
  auto* seat = o->GetComponent<PlayerBehaviour>();
  SeatView* look = SeatView::Of(seat);
  // The look calls below ask the seat whether it is an ally, so its controller, number and team
  // are filled in first. Teams alternate round the table: seats 1, 3, 5 against 2, 4, 6.
  seat->trucoController = &tc;
  seat->idPlayer = position;
  seat->idTeam = position % 2 == 1 ? 1 : 2;
  // Avatar ids count from 0 and item numbers from 1. The object takes the item's name here,
  // replacing the template name it was created with.
  const ItemDef& partner = Itens::GetPcoDefinition(idAvatar + 1);
  o->SetName(partner.name);
  seat->pi.gender = partner.gender;
  if (predefinedAvatar) {
    look->UpdatePlayerUIPredefined(idAvatar, "", -1, false);
    // The item's gender gives way only when both a bot picture and a flag are passed.
    if (avatarIdBot != -1 && botFemale.has_value()) {
      Debug::Log(std::string("BotFemale Flag=") + (*botFemale ? "true" : "false"));
      seat->pi.gender = *botFemale ? 2 : 1;
    }
  } else {
    look->UpdatePlayerUI(idAvatar, nickname, level, urlAvatar, true);
  }
  // This tint is also a message: SeatView::UpdateFrame later reads yellow as the special frame and
  // other tints as a team frame, then turns the image white.
  look->UpdateMoldura(!predefinedAvatar);
  // Voices come with the application frame; a bare table (tests, tools) stays mute.
  if (TextController::HasInstance()) TextController::instance()->AddSoundToPlayer(seat->pi);
  tc.players.push_back(seat);
  return seat;
}

// Makes the seat's objects and links them to its SeatView, without art. SeatView::LateUpdate does
// nothing until Attach has dressed the seat.
engine::Object* MatchView::MakeSeat(const std::string& name, engine::Object* parent) {
  engine::Object* o = engine::Object::Create(name, parent);
  o->rectTransform().sizeDelta = {260, 260};
  auto* seat = o->AddComponent<PlayerBehaviour>();
  auto* look = o->AddComponent<SeatView>();
  // Without this link the look could neither set the seat's internal name nor tell an ally's frame
  // from an opponent's.
  look->SetSeat(seat);
  look->playerTurn = engine::Object::Create("playerTurn", o);
  look->playerTurn->AddComponent<engine::Image>()->type = engine::ImageType::Filled;
  // Starts hidden, since SeatView times the turn from the moment it sees the marker switched on.
  look->playerTurn->SetActive(false);
  look->txtPlayerName = engine::Object::Create("txtPlayerName", o)->AddComponent<engine::Text>();
  look->imgPatente = engine::Object::Create("imgPatente", o)->AddComponent<engine::Image>();
  look->imgPlayer = engine::Object::Create("imgPlayer", o)->AddComponent<engine::Image>();
  look->imgMoldura = engine::Object::Create("imgMoldura", o)->AddComponent<engine::Image>();
  look->rectCheatCards = engine::Object::Create("rectCheatCards", o);
  look->rectCardsHand = engine::Object::Create("rectCardsHand", o);
  engine::Object* balloon = engine::Object::Create("ballonController", o);
  look->ballonController = balloon->AddComponent<BalloonController>();
  look->ballonController->txtConversa = engine::Object::Create("txtConversa", balloon)->AddComponent<engine::Text>();
  look->ballonController->imgSinal = engine::Object::Create("imgSinal", balloon)->AddComponent<engine::Image>();
  balloon->SetActive(false);
  return o;
}

}  // namespace truco
