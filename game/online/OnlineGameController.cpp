/*
 * Drives an online match from sign-in to payout as a state machine: Start begins it, Update ticks
 * the current step, and room and backend callbacks move it on. The usual road is sign-in,
 * connection, lobby, joining, waiting for seats, staking, playing and reporting; a cut leads to
 * Lost and back through Rejoining. manager_ holds seats and room properties, ledger_ moves the
 * coins and table_ plays the match. The master writes the shared seating and start, and every
 * client acts on them once they show in the room. Network limits run on realNow_, not on now_.
 */
#include "game/online/OnlineGameController.h"

#include <algorithm>

#include "game/backend/BackendManager.h"
#include "game/backend/ServiceErrorText.h"
#include "game/online/HumanBotNames.h"
#include "game/online/RoomErrorText.h"
#include "game/online/SharedRandom.h"
#include "game/state/Prefs.h"
#include "game/util/Logg.h"
#include "platform/cloud/client/BackendClient.h"

namespace truco {

using namespace online;
using rooms::Value;

namespace {

const char* kConnecting = "Conectando...";
const char* kLobby = "Entrando Lobby...";
const char* kCreating = "Criando Sala...";
const char* kJoining = "Entrando na mesa...";
const char* kWaiting = "Esperando Jogadores...";
const char* kStaking = "Apostando...";
const char* kRejoining = "Relogando no Jogo...";
const char* kConnectionLost = "A conexão com o servidor caiu.";
// The master has not seen this seat's owner go yet (the cut reaches it after the return).
const char* kSeatInPlay = "O seu lugar está sendo jogado.";
// The pause after a kSeatInPlay refusal. Repeated requests share one overall limit, because
// askedAt_ is set once in BeginRejoin.
constexpr double kAskAgainSeconds = 0.5;

// What only the master writes: the seating, the start, the pot, the match id.
std::vector<std::string> MasterKeys() {
  // The starred entry covers the per-seat keys, which are kServerPos followed by a view id.
  // OnJoinedRoom looks for these same strings in a room made by another client, so changing the
  // list makes this client refuse tables made with the old one.
  return {std::string(kServerPos) + "*", kGameStarted, kTotalBid, kCurrentPlayers, kNicknames, kMatchId};
}

}  // namespace

// The callbacks registered here capture `this`, so the manager must outlive this object and the
// destructor must take each of them back.
OnlineGameController::OnlineGameController(OnlineManager& manager, StakeLedger& ledger, OnlineGameOptions options)
    : manager_(manager), ledger_(ledger), options_(std::move(options)) {
  manager_.client().AddListener(this);
  manager_.onAskSync = [this](int view, int sender) { AnswerAsk(view, sender); };
  manager_.onSyncGame = [this](const rooms::ValueArray& args) { Resynced(args); };
  manager_.onSyncRefused = [this](const std::string& why) {
    // Asked again shortly, within the rejoin's limit: the bot takes the seat, then hands it back.
    if (why == kSeatInPlay && step_ == Step::Rejoining) {
      Logg::LogInfo(Tag, "RpcSyncRefused seat still in play: asking again");
      askAgainAt_ = realNow_ + kAskAgainSeconds;
      return;
    }
    FailMatch(ConnectionLoss::SeatRefused, "A mesa não devolveu o seu lugar: " + why);
  };
}

OnlineGameController::~OnlineGameController() {
  // The manager holds a plain pointer to table_, so it is detached before the member is destroyed.
  manager_.AttachTable(nullptr);
  manager_.onAskSync = nullptr;
  manager_.onSyncGame = nullptr;
  manager_.onSyncRefused = nullptr;
  manager_.client().RemoveListener(this);
}

// Restarts both step timers, even when the same step is entered again. Failed, Lost and Done are
// set directly elsewhere and leave the timers as they were.
void OnlineGameController::Go(Step step, const std::string& text) {
  step_ = step;
  connectingText_ = text;
  stepSince_ = now_;
  realSince_ = realNow_;
  Logg::LogInfo(Tag, "step " + std::to_string(int(step)) + " " + text);
}

void OnlineGameController::Fail(const std::string& why) {
  if (over()) return;
  error_ = why;
  Logg::LogWarn(Tag, "failed: " + why);
  manager_.AttachTable(nullptr);
  // Set before LeaveRoom below: OnLeftRoom acts only while Playing or Rejoining, so leaving from
  // here is not mistaken for a seat taken by another connection.
  step_ = Step::Failed;
  connectingText_.clear();
  // A lost seat that failed for good is not offered by the menu again.
  if (lostAt_ >= 0) Prefs::SetGameStarted(false);
  if (manager_.client().InRoom()) manager_.client().LeaveRoom();
}

void OnlineGameController::FailMatch(ConnectionLoss kind, const std::string& why) {
  // Checked before lossKind_ is written, so a later failure cannot replace the kind of the one
  // that ended the run.
  if (over()) return;
  lossKind_ = kind;
  Fail(why);
}

void OnlineGameController::Cancel() { Fail("Cancelado pelo jogador."); }

std::int64_t OnlineGameController::Stake() const {
  // Inside a room its own property decides, since the table may differ from this client's options.
  // A best of 3 costs 300 coins, and a missing property counts as 1.
  const int bestOf = manager_.client().InRoom() ? manager_.GetRoomProp(kMelhorDe).AsInt(1) : options_.config.melhorDe;
  return std::int64_t(bestOf) * 100;
}

void OnlineGameController::Start(double now, double realNow) {
  now_ = now;
  realNow_ = realNow;
  OnlineManager::IsOnline = true;
  if (!options_.continueRoom.empty()) {
    // Back from the menu after a restart: the continue flow, from the sign-in.
    roomName_ = options_.continueRoom;
    rejoining_ = true;
    // Setting lostAt_ here also keeps Lose from writing a fresh loss time to Prefs if this return
    // attempt fails.
    lostAt_ = realNow_;
    Logg::LogInfo(Tag, "OnButtonContinueOnline room=" + roomName_);
  }
  Go(Step::SigningIn, rejoining_ ? kRejoining : kConnecting);
  awaiting_ = true;
  // Someone signed in already plays as that account.
  if (BackendManager::IsLoggedIn()) return ConnectRooms();
  // Otherwise a guest account bound to this device: going online signs in by itself.
  std::weak_ptr<int> alive = alive_;
  BackendManager::LoginGuest(
      options_.deviceId,
      [this, alive] {
        // alive_ goes away with this object, so lock() fails for a reply that comes after
        // destruction and no member is touched.
        if (alive.lock()) ConnectRooms();
      },
      [this, alive](const std::string& message) {
        if (!alive.lock()) return;
        awaiting_ = false;
        Logg::LogWarn(Tag, "guest sign-in refused: " + message);
        Fail("Não foi possível entrar como convidado. Verifique sua conexão e tente de novo.");
      });
}

void OnlineGameController::ConnectRooms() {
  cloud::BackendClient* backend = BackendManager::Client();
  if (!backend) {
    awaiting_ = false;
    return Fail("Sem conexão com o servidor.");
  }
  // The account's nickname replaces the one in the options, and is then used for the connection,
  // the seat and the room.
  if (!BackendManager::loginData.nickname.empty()) options_.nickname = BackendManager::loginData.nickname;
  // Back from a refused table: the connection is still there.
  const rooms::ClientState state = manager_.client().State();
  if (manager_.client().IsConnectedAndReady() || state == rooms::ClientState::Leaving ||
      state == rooms::ClientState::Joining || state == rooms::ClientState::Joined) {
    // This branch reuses the open connection and asks for no ticket, so no reply is pending.
    awaiting_ = false;
    if (manager_.client().InRoom()) manager_.client().LeaveRoom();
    if (rejoining_) {
      Go(Step::Joining, kRejoining);
      manager_.client().JoinRoom(roomName_);
      return;
    }
    // The step is set before EnterLobby, because OnJoinedLobby ignores calls outside Step::Lobby.
    Go(Step::Lobby, kLobby);
    return EnterLobby();
  }
  std::weak_ptr<int> alive = alive_;
  backend->GetRoomTicket(
      [this, alive](const std::string& ticket) {
        if (!alive.lock()) return;
        awaiting_ = false;
        // Entered before Connect, since OnConnectedToMaster acts only in this step. It also
        // restarts the network timer, so the time spent fetching the ticket does not count against
        // connecting.
        Go(Step::Connecting, rejoining_ ? kRejoining : kConnecting);
        if (manager_.client().Connect(options_.roomsUrl, ticket, options_.nickname)) return;
        // A failed return goes to Lost rather than Failed, so it can be tried again while the
        // seat's time lasts.
        if (rejoining_) return Lose(kConnectionLost, ConnectionLoss::Unreachable);
        Fail("Não foi possível conectar ao servidor de salas.");
      },
      [this, alive](const cloud::ServiceError& e) {
        if (!alive.lock()) return;
        awaiting_ = false;
        Logg::LogWarn(Tag, "room ticket refused: " + e.message);
        if (rejoining_) return Lose(ServiceErrorText::Of(e), ConnectionLoss::Unreachable);
        Fail(ServiceErrorText::Of(e));
      });
}

void OnlineGameController::EnterLobby() {
  // A client already in the lobby is handled at once. In a state such as Leaving neither line
  // acts, and a browsing run calls this again from Update until lobbyJoined_ is set.
  if (manager_.client().InLobby()) return OnJoinedLobby();
  if (manager_.client().State() == rooms::ClientState::ConnectedToMaster) manager_.client().JoinLobby();
}

void OnlineGameController::OnConnectedToMaster() {
  if (step_ != Step::Connecting) return;
  Logg::LogInfo(Tag, "OnConnectedToMaster");
  if (rejoining_) {
    // The continue button: straight back to the stored table.
    Go(Step::Joining, kRejoining);
    manager_.client().JoinRoom(roomName_);
    return;
  }
  Go(Step::Lobby, kLobby);
  manager_.client().JoinLobby();
}

void OnlineGameController::OnDisconnected(rooms::DisconnectCause cause, const std::string& detail) {
  Logg::LogInfo(Tag, std::string("OnDisconnected cause=") + rooms::DisconnectCauseName(cause) + " " + detail);
  if (over()) return;
  // The match is over: only the backend matters now (the end panel stays).
  if (step_ == Step::Reporting) return;
  // A cut during a match, or at any point of a return, leads to Lost. Before a match there is no
  // seat to take back, so the run simply fails.
  if (step_ == Step::Playing || step_ == Step::Rejoining || step_ == Step::Lost || rejoining_)
    return Lose(kConnectionLost, cause == rooms::DisconnectCause::ConnectFailed ? ConnectionLoss::Unreachable
                                                                                 : ConnectionLoss::Connection);
  if (cause == rooms::DisconnectCause::ConnectFailed)
    Fail("Servidor indisponível: não foi possível conectar.");
  else
    Fail(kConnectionLost);
}

void OnlineGameController::Lose(const std::string& why, ConnectionLoss kind) {
  if (over()) return;
  // Calls made while already Lost keep the first text and kind. A failed return attempt does pass
  // here again, because Continue moved the step away from Lost.
  if (step_ != Step::Lost) {
    Logg::LogWarn(Tag, "BadConnection: " + why);
    loss_ = why;
    lossKind_ = kind;
    manager_.AttachTable(nullptr);
    rejoining_ = false;
    step_ = Step::Lost;
    connectingText_.clear();
  }
  // lostAt_ survives failed attempts, so retrying does not extend the time. Only a successful
  // Resynced sets it back to -1.
  if (lostAt_ < 0) {
    lostAt_ = realNow_;
    // The menu's continue button counts its minute from here.
    Prefs::SetGameRoom(roomName_);
    Prefs::SetGameStarted(true);
    Prefs::SetGameStartedTime();
  }
}

bool OnlineGameController::CanContinue() const {
  // The limit itself is excluded: with 60 seconds and a loss at 100, the seat can be asked for at
  // 159.9 but not at 160.
  return step_ == Step::Lost && lostAt_ >= 0 && realNow_ - lostAt_ < options_.continueLimitSeconds &&
         !roomName_.empty();
}

double OnlineGameController::ContinueSecondsLeft() const {
  return CanContinue() ? options_.continueLimitSeconds - (realNow_ - lostAt_) : 0;
}

void OnlineGameController::Continue() {
  // A client that still counts as connected is left alone; the call does nothing and can be
  // repeated once the connection is down.
  if (!CanContinue() || manager_.client().IsConnected()) return;
  Logg::LogInfo(Tag, "OnButtonContinueOnline room=" + roomName_);
  rejoining_ = true;
  Go(Step::Connecting, kRejoining);
  cloud::BackendClient* backend = BackendManager::Client();
  if (!backend) return FailMatch(ConnectionLoss::Unreachable, "Sem conexão com o servidor.");
  awaiting_ = true;
  backend->GetRoomTicket(
      [this](const std::string& ticket) {
        awaiting_ = false;
        // Update may have given up on this step while the ticket was on its way, and a late ticket
        // must not open a connection then.
        if (step_ != Step::Connecting) return;
        if (!manager_.client().Connect(options_.roomsUrl, ticket, options_.nickname))
          Lose(kConnectionLost, ConnectionLoss::Unreachable);
      },
      [this](const cloud::ServiceError& e) {
        awaiting_ = false;
        Logg::LogWarn(Tag, "room ticket refused: " + e.message);
        Lose(ServiceErrorText::Of(e), ConnectionLoss::Unreachable);
      });
}

void OnlineGameController::OnJoinedLobby() {
  // Runs once per lobby visit; Refuse clears lobbyJoined_ when it sends the player back.
  if (step_ != Step::Lobby || lobbyJoined_) return;
  lobbyJoined_ = true;
  if (options_.browse) {
    std::weak_ptr<int> alive = alive_;
    // The answer only refreshes the amount used to judge tables. Until it comes, or if it fails,
    // Coins() uses the amount known from sign-in.
    ledger_.Balance([this, alive](const StakeAnswer& a) {
      if (alive.lock() && a.ok) balance_ = a.balance;
    });
    return;
  }
  if (options_.quick) return;  // waits for the first list
  Go(Step::Joining, kJoining);
  manager_.client().JoinRoom(options_.roomName);
}

void OnlineGameController::OnRoomListUpdate(const std::vector<rooms::RoomInfo>& rooms) {
  rooms_ = rooms;
  listSeen_ = true;
  if (step_ == Step::Lobby && options_.quick) PickQuickRoom();
}

// The returned pointers point into `rooms`, so they hold only as long as that list is unchanged.
// Every table is logged before the filter, including those left out.
std::vector<const rooms::RoomInfo*> OnlineGameController::QuickCandidates(const std::vector<rooms::RoomInfo>& rooms) const {
  const std::int64_t coins = Coins();
  std::vector<const rooms::RoomInfo*> candidates;
  for (const auto& r : rooms) {
    // A property the room does not publish gives an empty Value, and the fallback passed to AsInt
    // then decides.
    auto prop = [&](const char* key) {
      auto it = r.customProperties.find(key);
      return it == r.customProperties.end() ? Value() : it->second;
    };
    const bool full = prop(kCurrentPlayers).AsInt(0) >= r.maxPlayers;
    // A best of 3 asks for 300 coins, so a player with 250 is not offered that table.
    const std::int64_t stake = std::int64_t(prop(kMelhorDe).AsInt(1)) * 100;
    Logg::LogInfo(Tag, "checking=" + prop(kPlayer).AsText() + " full=" + (full ? "1" : "0") +
                           " melhorDe=" + std::to_string(prop(kMelhorDe).AsInt(1)));
    if (r.removedFromList || !r.isOpen || full || prop(kWorldCup).AsBool() || prop(kGameStarted).AsBool() ||
        stake > coins)
      continue;
    candidates.push_back(&r);
  }
  Logg::LogInfo(Tag, "fastgaame rooms avaiable=" + std::to_string(candidates.size()));
  return candidates;
}

void OnlineGameController::PickQuickRoom() {
  std::vector<const rooms::RoomInfo*> candidates = QuickCandidates(rooms_);
  if (candidates.empty()) {
    if (Coins() < 200) return Fail("Para essa modalidade é necessário aposta mínima de 200 moedas.");
    return CreateRoom("");
  }
  // The constant gives this draw a sequence of its own. The same seed and the same candidates
  // choose the same table.
  SharedRandom pick(options_.seed ^ 0xfa57ULL);
  const rooms::RoomInfo* chosen = candidates[size_t(pick.Range(0, int(candidates.size())))];
  // The step changes before the request, because OnJoinedRoom ignores a join that arrives outside
  // Step::Joining.
  Go(Step::Joining, kJoining);
  manager_.client().JoinRoom(chosen->name);
}

std::int64_t OnlineGameController::Coins() const {
  // A negative balance_ means no current figure is known.
  return balance_ >= 0 ? balance_ : std::int64_t(BackendManager::loginData.currency);
}

// True means a join request was sent, not that the seat is won; the answer comes through
// OnJoinedRoom or OnJoinRoomFailed. After a refusal while browsing, the reason is in refusal_.
bool OnlineGameController::JoinTable(const std::string& name) {
  if (!Browsing()) return false;
  refusal_.clear();
  refusedStake_ = 0;
  const rooms::RoomInfo* room = nullptr;
  for (const auto& r : manager_.client().RoomList())
    if (r.name == name) room = &r;
  if (!room) {
    Logg::LogInfo(Tag, "No existent room=" + name);
    refusal_ = "Esta mesa não existe mais.";
    return false;
  }
  auto prop = [&](const char* key) {
    auto it = room->customProperties.find(key);
    return it == room->customProperties.end() ? Value() : it->second;
  };
  if (prop(kCurrentPlayers).AsInt(0) >= room->maxPlayers) {
    Logg::LogInfo(Tag, "Jogo Cheio");
    refusal_ = "Jogo Cheio";
    return false;
  }
  const std::int64_t stake = std::int64_t(prop(kMelhorDe).AsInt(1)) * 100;
  // testNoFunds takes the refusal path whatever the player owns.
  if (testNoFunds || stake > Coins()) {
    NoFunds(stake);
    return false;
  }
  Logg::LogInfo(Tag, "trying to join=" + name + " RoomNicknames=" + prop(kNicknames).AsText());
  createTried_ = true;  // a table that is gone is not made again
  Go(Step::Joining, kJoining);
  manager_.client().JoinRoom(name);
  return true;
}

bool OnlineGameController::CreateTable(const MatchConfig& config) {
  if (!Browsing()) return false;
  refusal_.clear();
  refusedStake_ = 0;
  if (!config.Valid()) {
    refusal_ = config.Problem();
    return false;
  }
  const std::int64_t stake = std::int64_t(config.melhorDe) * 100;
  if (testNoFunds || stake > Coins()) {
    NoFunds(stake);
    return false;
  }
  options_.config = config;
  CreateRoom("");
  // CreateRoom may turn back for lack of coins without a return value, so the step tells whether
  // the request went out.
  return step_ == Step::Joining;
}

// Unlike PickQuickRoom, this never makes a table: it reports NoTable and leaves the choice to the
// caller.
OnlineGameController::QuickResult OnlineGameController::QuickGame() {
  if (!Browsing()) return QuickResult::NotReady;
  refusal_.clear();
  refusedStake_ = 0;
  std::vector<const rooms::RoomInfo*> candidates = testNoFunds ? std::vector<const rooms::RoomInfo*>{}
                                                               : QuickCandidates(manager_.client().RoomList());
  if (candidates.empty()) {
    if (testNoFunds || Coins() < 200) {
      NoFunds(200);
      return QuickResult::NoFunds;
    }
    return QuickResult::NoTable;
  }
  // The clock in milliseconds is mixed in, so asking again later can pick another table from the
  // same list.
  SharedRandom pick(options_.seed ^ 0xfa57ULL ^ std::uint64_t(realNow_ * 1e3));
  const rooms::RoomInfo* chosen = candidates[size_t(pick.Range(0, int(candidates.size())))];
  auto creator = chosen->customProperties.find(kPlayer);
  Logg::LogInfo(Tag, "choosen room of player=" +
                         (creator == chosen->customProperties.end() ? std::string() : creator->second.AsText()));
  createTried_ = true;
  Go(Step::Joining, kJoining);
  manager_.client().JoinRoom(chosen->name);
  return QuickResult::Joining;
}

void OnlineGameController::LeaveTable() { Refuse(""); }

bool OnlineGameController::LeaveMatch() {
  // Only a running match can be given up this way; the caller learns from false that nothing was
  // done.
  if (step_ != Step::Playing || !table_) return false;
  Quit();
  return true;
}

void OnlineGameController::NoFunds(std::int64_t stake) {
  Logg::LogInfo(Tag, "not enough funds stake=" + std::to_string(stake));
  const std::string why = "Para essa modalidade é necessário aposta mínima de " + std::to_string(stake) + " moedas.";
  refusedStake_ = stake;
  // While browsing there is no table to leave, so only the message is set. Anywhere else Refuse
  // also leaves the room, or ends a run that does not browse.
  if (Browsing()) refusal_ = why;
  else Refuse(why);
}

void OnlineGameController::Refuse(const std::string& why) {
  // Without a lobby to go back to, a refusal ends the run. Otherwise everything tied to the
  // refused table is cleared below and the run goes on.
  if (!options_.browse) return Fail(why);
  if (over()) return;
  refusal_ = why;
  Logg::LogWarn(Tag, "back to the lobby: " + why);
  // Detached before table_ is destroyed, so the manager keeps no pointer to it.
  manager_.AttachTable(nullptr);
  table_.reset();
  if (manager_.client().InRoom()) manager_.client().LeaveRoom();
  // These values belong to one table. A staked_ left true would skip the payment at the next one,
  // and an old matchId_ would keep the master from making a new id.
  createTried_ = false;
  lobbyJoined_ = false;
  botsPlanned_ = botsAdded_ = 0;
  usedNames_.clear();
  matchId_.clear();
  seatedFor_ = -1;
  staked_ = false;
  awaiting_ = false;
  Go(Step::Lobby, kLobby);
  EnterLobby();
}

void OnlineGameController::CreateRoom(const std::string& name) {
  if (Stake() > BackendManager::loginData.currency)
    return NoFunds(Stake());
  // Remembered so that a later "room_not_found" is reported instead of starting another round of
  // creating and joining.
  createTried_ = true;
  Go(Step::Joining, kCreating);
  rooms::RoomOptions o;
  o.maxPlayers = options_.config.Seats();
  o.playerTtlMs = 5000;
  o.emptyRoomTtlMs = 2000;
  o.keepObjectsOfLeaver = true;
  // A person cut off may take the seat back as long as the continue button shows.
  o.returnTtlMs = int(options_.continueLimitSeconds * 1000);
  // QuickCandidates and JoinTable read these from the room list. A key left out here would look
  // absent to them, so a best of 3 would be judged as a best of 1 with a stake of 100.
  o.lobbyProperties = {kModalidade, kAvatar,    kAvatarUrl,  kMelhorDe, kPlayer,
                       kCurrentPlayers, kNicknames, kGameStarted, kWorldCup, kWorldCupGame};
  o.masterKeys = MasterKeys();
  SharedRandom background(options_.seed ^ 0xb9ULL);
  // kGameStarted is not set here: OnJoinedRoom and UpdateStaking ask whether the property exists,
  // not what it holds, so a stored false would look like a started match.
  o.customProperties = {{kModalidade, std::int32_t(options_.config.modalidade)},
                        {kAvatar, std::int32_t(options_.avatar)},
                        {kAvatarUrl, std::string()},
                        {kMelhorDe, std::int32_t(options_.config.melhorDe)},
                        {kPlayer, options_.nickname},
                        {kCurrentPlayers, std::int32_t(0)},
                        {kNicknames, options_.nickname},
                        {kWorldCup, false},
                        {kWorldCupGame, false},
                        {kLevelBackground, std::int32_t(background.Range(0, 5))}};
  Logg::LogInfo(Tag, "Creating Room name=" + name);
  manager_.client().CreateRoom(name, o);
}

void OnlineGameController::OnJoinRoomFailed(const std::string& code, const std::string& message) {
  Logg::LogInfo(Tag, "OnlineGameController.OnJoinRoomFailed code=" + code + " msg=" + message);
  if (over()) return;
  // During a return no table is made and there is no way back to the lobby: a refusal ends the run
  // with its kind of loss.
  if (rejoining_)
    return FailMatch(code == "room_not_found" || code == "room_closed" ? ConnectionLoss::RoomClosed
                                                                       : ConnectionLoss::SeatRefused,
                     "Não foi possível voltar à mesa: " + RoomErrorText::Of(code));
  // The first miss makes the named table. createTried_ limits this to one attempt.
  if (code == "room_not_found" && !createTried_) return CreateRoom(options_.roomName);
  if (code == "room_not_found") return Refuse("Esta mesa não existe mais.");
  if (code == "room_full") return Refuse("Jogo Cheio");
  if (code == "room_closed") return Refuse("A mesa já começou ou foi fechada.");
  Refuse("Não foi possível entrar na mesa: " + RoomErrorText::Of(code));
}

void OnlineGameController::OnCreateRoomFailed(const std::string& code, const std::string& message) {
  Logg::LogInfo(Tag, "OnlineGameController.OnCreateRoomFailed code=" + code + " msg=" + message);
  if (over()) return;
  // Someone made it first: join theirs.
  if (code == "name_taken") {
    // createTried_ is already set, so if that table disappears before the join, the player is told
    // so and no new one is made.
    Go(Step::Joining, kJoining);
    manager_.client().JoinRoom(options_.roomName);
    return;
  }
  Refuse("Não foi possível criar a mesa: " + RoomErrorText::Of(code));
}

void OnlineGameController::OnJoinRandomFailed(const std::string& code, const std::string& message) {
  OnJoinRoomFailed(code, message);
}

void OnlineGameController::OnError(const std::string& op, const std::string& code, const std::string& message) {
  Logg::LogWarn(Tag, "refused op=" + op + " code=" + code + " " + message);
}

void OnlineGameController::OnJoinedRoom() {
  // A join answered after the player left this step is ignored; a browsing run in the lobby leaves
  // the room on its next Update.
  if (step_ != Step::Joining) return;
  // Taken from the room, because CreateRoom may have been given an empty name. The way back after
  // a cut depends on this stored value.
  roomName_ = manager_.client().CurrentRoom()->name;
  Logg::LogInfo(Tag, "OnlineGameController.OnJoinedRoom room=" + roomName_);
  if (manager_.HasRoomProp(kGameStarted)) {
    // Only the account a seat was made by may take it back.
    if (HoldsSeat()) return BeginRejoin();
    if (rejoining_) return FailMatch(ConnectionLoss::SeatRefused, "A mesa não tem mais um lugar seu.");
    return Refuse("A partida desta mesa já começou.");
  }
  // Coming back to a match, never to a new one at the same table.
  if (rejoining_) return FailMatch(ConnectionLoss::SeatRefused, "A partida desta mesa já terminou.");
  const int n = manager_.MaxPlayers();
  if (n != 2 && n != 4 && n != 6) return Refuse("Esta mesa não é de truco.");
  // A table whose seating anyone may rewrite is not one to stake coins on.
  const auto& guarded = manager_.client().CurrentRoom()->masterKeys;
  for (const std::string& key : MasterKeys())
    if (std::find(guarded.begin(), guarded.end(), key) == guarded.end())
      return Refuse("Esta mesa não protege a partida; escolha outra.");
  // Entry rule: a free seat, or a seat this account holds already.
  if (manager_.SeatCount() + 1 > n) return Refuse("Jogo Cheio");
  // 0 means no seat object was made. Any other value is only a request so far: UpdateWaiting waits
  // until the seat appears at the manager.
  myView_ = manager_.GenerateOnlinePlayer(MySeatIdentity());
  if (myView_ == 0) return Refuse("Não foi possível sentar à mesa.");
  panelOpened_ = now_;
  // Four seats with one person in the room plan 3 bots. The plan only sets the pace; UpdateWaiting
  // decides from the seats really free.
  botsPlanned_ = n - std::max(1, int(manager_.client().PlayerList().size()));
  nextBotAt_ = panelOpened_ + options_.botScheduleSeconds;
  Go(Step::Waiting, kWaiting);
}

void OnlineGameController::OnLeftRoom() {
  // Put out of the room mid-match (this account took the seat on another
  // connection): the seat is not this client's to take back.
  if (step_ != Step::Playing && step_ != Step::Rejoining) return;
  FailMatch(ConnectionLoss::Replaced, "A sua conta entrou nesta mesa em outro aparelho.");
}

// The master looks up each seat's owner in the room instead of comparing with `player`, so a seat
// left over from an earlier departure goes too. UpdateWaiting then sees a free place and fills it
// again.
void OnlineGameController::OnPlayerLeftRoom(const rooms::Player& player) {
  if (over()) return;
  Logg::LogInfo(Tag, "player left actor=" + std::to_string(player.actorNumber));
  // Once the match is under way a bot takes the seat (OnlineManager).
  if (step_ == Step::Playing || step_ == Step::Reporting || step_ == Step::Rejoining || step_ == Step::Lost)
    return;
  // Before the deal: the master frees the seat of whoever left.
  if (manager_.IsMaster())
    for (PlayerBehaviourOnline* p : manager_.GetOnlinePlayers())
      if (!p->GetIsBot() && p->OwnerActor() != manager_.client().LocalActor() &&
          !manager_.client().CurrentRoom()->FindPlayer(p->OwnerActor()))
        manager_.client().Destroy(p->ViewId());
}

int OnlineGameController::HumanCount() const { return int(manager_.GetOnlineHumans().size()); }

SeatIdentity OnlineGameController::MySeatIdentity() const {
  SeatIdentity me;
  me.avatar = options_.avatar;
  me.level = options_.level;
  me.ownerNickname = options_.nickname;
  me.moldura = true;
  return me;
}

// On each tick the master adds bots when due, closes the full table, numbers its seats and writes
// the match id. Every client, the master included, goes on to staking only when the numbers and
// the id show in the room.
void OnlineGameController::UpdateWaiting() {
  const int n = manager_.MaxPlayers();
  if (now_ - stepSince_ > options_.waitingLimitSeconds) return Refuse("A mesa não encheu a tempo.");
  const bool seated = manager_.localPlayerBehaviourOnline() != nullptr;
  if (!seated) {
    // The seat object comes back from the server, so its absence is judged by the network limit,
    // not by the longer wait for other players.
    if (realNow_ - realSince_ > options_.networkLimitSeconds) Fail("O servidor não confirmou o seu lugar.");
    return;
  }
  if (manager_.IsMaster()) {
    manager_.UpdateNicknameRoomProperties();
    // Members who have not made their seat yet keep one.
    int seatless = 0;
    for (const rooms::Player* p : manager_.client().PlayerList()) {
      bool has = false;
      for (PlayerBehaviourOnline* s : manager_.GetOnlinePlayers()) has = has || s->OwnerActor() == p->actorNumber;
      if (!has && !p->isInactive) ++seatless;
    }
    // With 4 places, 2 seats made and 1 member still without one, occupied is 3, so a single place
    // is left for a bot.
    const int occupied = manager_.SeatCount() + seatless;
    // A person who sat down as the last bot came: more seats than the table
    // has, which no seating fits. The newest bot gives its place.
    if (manager_.SeatCount() > n && !(removedBot_ && manager_.Seat(removedBot_))) {
      const std::vector<PlayerBehaviourOnline*> seats = manager_.GetOnlinePlayers();
      for (auto it = seats.rbegin(); it != seats.rend(); ++it)
        if ((*it)->CreatedAsBot() && (*it)->GetServerPos() == 0) {
          Logg::LogInfo(Tag, "one seat too many: removing bot view=" + std::to_string((*it)->ViewId()));
          // Remembers a removal still on its way: while this seat is still listed, the check above
          // removes no second bot for the same extra seat.
          removedBot_ = (*it)->ViewId();
          manager_.client().Destroy(removedBot_);
          // The seating written before the extra seat came no longer fits:
          // write it again once the table has its count back.
          seatedFor_ = -1;
          break;
        }
    }
    if (occupied < n && now_ >= nextBotAt_) {
      // Each bot gets a generator of its own from its count, and usedNames_ keeps names from
      // repeating across those generators.
      SharedRandom names(options_.seed * 977 + std::uint64_t(botsAdded_));
      SeatIdentity bot;
      bot.bot = true;
      bot.level = -1;
      bot.ownerNickname = options_.nickname;
      bot.avatar = names.Range(0, 130);
      bot.nicknameBot = HumanBotNames::Pick(names, usedNames_);
      Logg::LogInfo(Tag, "AutoAddBots adding... " + bot.nicknameBot);
      manager_.GenerateOnlinePlayer(bot);
      // Counted before the next time is set. With 20 s and three planned bots, they come at 20 s,
      // 30 s and about 36.7 s after the panel opened.
      ++botsAdded_;
      // 20 s, then 20/2, 20/3 ... later; past the plan, one every 5 s.
      nextBotAt_ += botsAdded_ < botsPlanned_ ? options_.botScheduleSeconds / (botsAdded_ + 1) : 5;
    }
    // Written once per seating: the echo of a write takes a round trip.
    if (manager_.SeatCount() == n && seatedFor_ != manager_.SeatCount() + 100 * botsAdded_) {
      // Four seats with two bots added give 204. If a person leaves and a third bot fills the
      // place the value is 304, so the numbers are written again.
      seatedFor_ = manager_.SeatCount() + 100 * botsAdded_;
      // Closed before the numbers are handed out, so the seating is not made for a table still
      // taking people.
      if (manager_.client().CurrentRoom()->isOpen) manager_.client().SetRoomOpen(false);
      manager_.AssignServerPositions();
      // An id made earlier is kept, so seating the table again after a departure does not change
      // the match the stakes refer to.
      if (matchId_.empty()) {
        SharedRandom id(options_.seed ^ std::uint64_t(realNow_ * 1e6));
        matchId_ = MatchDigest::Hex(id.Next());
        manager_.SetRoomProp(kMatchId, matchId_);
      }
    }
  }
  if (manager_.EveryPositionAssigned() && manager_.HasRoomProp(kMatchId) && !awaiting_) {
    // A position of 0 means that the finished seating has no number for this client.
    if (manager_.GetPosServer() == 0) return Refuse("Jogo Cheio");
    matchId_ = manager_.GetRoomProp(kMatchId).AsText();
    Go(Step::Staking, kStaking);
  }
}

// Pays this client's stake once, then waits. The master starts the match when every person's
// payment shows in the room, and each client builds its table when it sees that start.
void OnlineGameController::UpdateStaking() {
  // Someone left before the deal: the seat is filled again first.
  if (!manager_.EveryPositionAssigned() && !manager_.HasRoomProp(kGameStarted)) {
    Go(Step::Waiting, kWaiting);
    return;
  }
  if (!staked_ && !awaiting_) {
    // Stays true over both requests below, so later ticks send no second stake.
    awaiting_ = true;
    const std::string room = manager_.client().CurrentRoom()->name;
    const std::string seatProof = manager_.client().CurrentRoom()->seatProof;
    const std::int64_t stake = Stake();
    Logg::LogInfo(Tag, "SpendingCoins bidAmount=" + std::to_string(stake));
    ledger_.Balance([this, room, seatProof, stake](const StakeAnswer& before) {
      if (over()) return;
      if (!before.ok) return Fail(before.error);
      // Read before the payment, so the reported coins_before still includes the stake.
      coinsBefore_ = before.balance;
      ledger_.Stake(room, matchId_, stake, seatProof, [this, stake](const StakeAnswer& a) {
        awaiting_ = false;
        if (over()) return;
        if (a.insufficient) {
          // The known figure was evidently too high, so it is dropped and Coins() goes back to the
          // sign-in amount.
          balance_ = -1;
          refusedStake_ = stake;
          return Refuse("Moedas insuficientes: a aposta desta mesa é de " + std::to_string(stake) + " moedas.");
        }
        if (!a.ok) return Fail(a.error);
        staked_ = true;
        // The property holds the match id rather than a flag, so a payment for another match at
        // this table does not count for this one.
        manager_.SetLocalPlayerProp(kStaked, matchId_);
      });
    });
    return;
  }
  if (awaiting_ && realNow_ - realSince_ > options_.networkLimitSeconds) return Fail("O servidor não respondeu à aposta.");
  if (!staked_) return;
  if (manager_.IsMaster() && !manager_.HasRoomProp(kGameStarted)) {
    // The first person whose payment is not visible yet stops the start for this tick.
    for (PlayerBehaviourOnline* p : manager_.GetOnlineHumans())
      if (manager_.GetPlayerProp(p->OwnerActor(), kStaked).AsText() != matchId_) {
        if (now_ - stepSince_ > options_.waitingLimitSeconds) Fail("Um jogador não pagou a aposta a tempo.");
        return;
      }
    const int humans = HumanCount();
    // A person alone against bots plays for two stakes, so a best of 3 has a pot of 600. With
    // three people at 100 each it is 300.
    const std::int64_t pot = Stake() * (humans == 1 ? 2 : humans);
    manager_.client().SetRoomProperties({{kTotalBid, std::int32_t(pot)}, {kGameStarted, true}});
  }
  // The master also waits to see its own write in the room, so every client starts from the same
  // property.
  if (manager_.HasRoomProp(kGameStarted)) StartTable();
  else if (now_ - stepSince_ > options_.waitingLimitSeconds) Fail("A partida não começou a tempo.");
}

MatchConfig OnlineGameController::RoomConfig() const {
  MatchConfig c;
  // qntPlayers counts one team: four seats give 2.
  c.qntPlayers = manager_.MaxPlayers() / 2;
  c.modalidade = manager_.GetRoomProp(kModalidade).AsInt(1);
  c.melhorDe = manager_.GetRoomProp(kMelhorDe).AsInt(1);
  return c;
}

OnlineTableOptions OnlineGameController::TableOptions() {
  OnlineTableOptions o;
  const int n = manager_.MaxPlayers();
  o.config.qntPlayers = n / 2;
  o.config.modalidade = manager_.GetRoomProp(kModalidade).AsInt(1);
  o.config.melhorDe = manager_.GetRoomProp(kMelhorDe).AsInt(1);
  o.master = manager_.IsMaster();
  // The people's seats stay theirs in the rules while a bot stands in.
  o.config.humanSeats = 0;
  bots_ = 0;
  // Bit s stands for seat s, and bit 0 stays unused. People in seats 1 and 3 of four give 2 + 8 =
  // 10. CreatedAsBot is asked, not who plays the seat now, so a bot standing in does not change
  // the mask.
  for (int s = 1; s <= n; ++s) {
    PlayerBehaviourOnline* p = manager_.FindSeat(s);
    o.bot[size_t(s)] = p && p->CreatedAsBot();
    if (p && p->CreatedAsBot()) ++bots_;
    else o.config.humanSeats |= 1u << s;
  }
  humans_ = n - bots_;
  o.autoplay = options_.autoplay;
  return o;
}

void OnlineGameController::StartTable() {
  OnlineTableOptions o = TableOptions();
  if (!o.config.Valid()) return Fail("A mesa tem regras que este jogo não conhece.");
  o.mySeat = manager_.GetPosServer();
  mySeat_ = o.mySeat;
  // The seat number is mixed in, so clients started with the same seed still draw different
  // sequences.
  o.seed = options_.seed * 0x9e37ULL + std::uint64_t(mySeat_);
  table_ = std::make_unique<OnlineTable>(o, manager_);
  // Set before the table is attached, so a seat handed back by an early call is not missed.
  table_->onHandBack = [this](int seat, int view) { MoveSeat(seat, view); };
  manager_.AttachTable(table_.get());
  // What the menu's continue button needs if the connection goes.
  Prefs::SetGameRoom(roomName_);
  Prefs::SetGameStarted(true);
  Prefs::SetGameStartedTime();
  Logg::LogInfo(Tag, "match starts seat=" + std::to_string(mySeat_) + " humans=" + std::to_string(humans_) +
                         " bots=" + std::to_string(bots_) + " master=" + (o.master ? "1" : "0"));
  Go(Step::Playing, "");
}

void OnlineGameController::UpdatePlaying() {
  table_->Tick(now_, realNow_);
  // The error text also chooses the road: one that begins with "out of step" leads to Lost and a
  // way back, and any other ends the match. Rewording that prefix in the table would change the
  // outcome.
  if (!table_->error().empty()) {
    // Out of step: this client leaves the room and may come back.
    if (table_->error().rfind("out of step", 0) == 0) {
      manager_.client().DropConnection();
      return Lose("Conexão perdida: a mesa ficou fora de sincronia.", ConnectionLoss::OutOfStep);
    }
    return FailMatch(ConnectionLoss::NoAnswer, table_->errorText());
  }
  if (table_->finished()) return Report();
  // A client killed mid-match never writes its loss: the continue button's
  // minute then counts from its last sign of life.
  if (realNow_ >= nextAlive_) {
    // Writing at intervals keeps the store from being written each tick. After a kill the minute
    // may have begun about kAliveSeconds before the real loss.
    nextAlive_ = realNow_ + kAliveSeconds;
    Prefs::SetGameStartedTime();
  }
  CheckFaultFlags();
}

void OnlineGameController::CheckFaultFlags() {
  const TrucoState& s = table_->state();
  // Both options are off at 0. A positive quitHand gives the match up once that hand is reached,
  // and dropHand cuts the connection once in that hand.
  if (options_.quitHand > 0 && !quit_ && s.handNumber >= options_.quitHand) return Quit();
  // At this seat's turn, so the bot's first move for it comes next.
  if (options_.dropHand > 0 && !dropped_ && s.handNumber == options_.dropHand &&
      s.FinishedTricks() + 1 >= options_.dropTrick && s.phase != TrucoPhase::HandOver &&
      s.CurrentSeat() == mySeat_) {
    // Set before the cut, so coming back in the same hand does not cut the connection again.
    dropped_ = true;
    Logg::LogInfo(Tag, "cutting the connection hand=" + std::to_string(s.handNumber) +
                           " trick=" + std::to_string(s.FinishedTricks() + 1));
    manager_.client().DropConnection();
    Lose(kConnectionLost);
  }
}

void OnlineGameController::Quit() {
  quit_ = true;
  Logg::LogInfo(Tag, "leaving the match for good hand=" + std::to_string(table_->state().handNumber));
  manager_.AttachTable(nullptr);
  // The step changes before the room is left, so neither OnLeftRoom nor OnDisconnected treats this
  // departure as a loss.
  Go(Step::Reporting, "Saindo da mesa...");
  awaiting_ = true;
  const std::string room = roomName_;
  // The room is left only after the backend has accepted the forfeit. If it refuses, the run fails
  // with its error.
  ledger_.Forfeit(room, matchId_, [this](const StakeAnswer& a) {
    awaiting_ = false;
    if (over()) return;
    if (!a.ok) return Fail(a.error);
    pot_ = a.pot;
    coinsAfter_ = a.balance;
    settleState_ = a.state;
    if (manager_.client().InRoom()) manager_.client().LeaveRoom();
    // The seat has been given up, so the menu must not offer it.
    Prefs::SetGameStarted(false);
    step_ = Step::Done;
    connectingText_.clear();
  });
}

bool OnlineGameController::HoldsSeat() const {
  // The creator's account stays with a seat when its ownership moves to the master, so it still
  // identifies a player who was away. An empty user id holds no seat.
  const std::string& me = manager_.client().UserId();
  for (PlayerBehaviourOnline* p : manager_.GetOnlinePlayers())
    if (!p->CreatedAsBot() && p->GetServerPos() > 0 && !me.empty() && p->CreatorUserId() == me) return true;
  return false;
}

void OnlineGameController::BeginRejoin() {
  Logg::LogInfo(Tag, "OnJoinedRoom match under way: asking for the seat back");
  rejoining_ = true;
  const rooms::Player* master = manager_.client().MasterClient();
  // Back as the same member: the old proxy goes to the master, which retires it.
  for (PlayerBehaviourOnline* p : manager_.GetOnlinePlayers())
    if (p->IsMine()) {
      p->botoverride = true;
      if (master && !master->isLocal) manager_.client().TransferOwnership(p->ViewId(), master->actorNumber);
    }
  // A new seat object is made for the return. UpdateRejoining waits until it is listed, because
  // the request for the match state is sent through it.
  myView_ = manager_.GenerateOnlinePlayer(MySeatIdentity());
  if (myView_ == 0) return FailMatch(ConnectionLoss::SeatRefused, "Não foi possível sentar à mesa.");
  // The match has started, so the stake was paid before the cut and the staking step is skipped.
  staked_ = true;
  matchId_ = manager_.GetRoomProp(kMatchId).AsText();
  // 0 means no master has been asked yet, which makes UpdateRejoining send the first request.
  askedMaster_ = 0;
  askedAt_ = realNow_;
  askAgainAt_ = -1;
  Go(Step::Rejoining, kRejoining);
  if (coinsBefore_ < 0) {
    awaiting_ = true;
    ledger_.Balance([this](const StakeAnswer& a) {
      awaiting_ = false;
      // After a restart the amount before the match is unknown and is worked back: 700 coins now
      // plus a stake of 300 gives 1000.
      if (a.ok && coinsBefore_ < 0) coinsBefore_ = a.balance + Stake();
    });
  }
}

void OnlineGameController::AskSync() {
  PlayerBehaviourOnline* mine = manager_.Seat(myView_);
  const rooms::Player* master = manager_.client().MasterClient();
  if (!mine || !master) return;
  // Called before the request goes out, so the manager is ready when the first reply comes.
  manager_.BeginResync();
  // To everyone: its own copy coming back marks where the answer's table ends.
  mine->Send(kRpcAskSyncGame, {}, true);
  // Remembering who was asked lets UpdateRejoining notice a change of master and send the request
  // to the new one.
  askedMaster_ = master->actorNumber;
  Logg::LogInfo(Tag, "CmdAskSyncGame master=" + std::to_string(askedMaster_));
}

void OnlineGameController::UpdateRejoining() {
  const rooms::Player* master = manager_.client().MasterClient();
  if (manager_.Seat(myView_) && master && !master->isLocal && master->actorNumber != askedMaster_) {
    // First ask, or the master that was asked is gone: ask the new one.
    if (askedMaster_ != 0) Logg::LogInfo(Tag, "the master changed before answering: asking again");
    AskSync();
  } else if (askAgainAt_ >= 0 && realNow_ >= askAgainAt_ && manager_.Seat(myView_) && master && !master->isLocal) {
    // Cleared first, so each refusal leads to one new request.
    askAgainAt_ = -1;
    AskSync();
  }
  // Counted from the start of the return, so neither a new master nor a repeated request extends
  // the wait.
  if (realNow_ - askedAt_ > options_.networkLimitSeconds)
    FailMatch(ConnectionLoss::NoAnswer, "O servidor não devolveu o seu lugar a tempo.");
}

// Checks that the seat object belongs to the sender and was made by the sender's account, finds
// the seat that account played, hands it back if a bot holds it, and sends the match state to that
// client alone.
void OnlineGameController::AnswerAsk(int view, int senderActor) {
  PlayerBehaviourOnline* asker = manager_.Seat(view);
  const rooms::ClientRoom* room = manager_.client().CurrentRoom();
  const rooms::Player* who = room ? room->FindPlayer(senderActor) : nullptr;
  auto refuse = [&](const std::string& why) {
    Logg::LogWarn(Tag, "RpcAskSyncGame refused actor=" + std::to_string(senderActor) + ": " + why);
    manager_.client().Rpc(view, kRpcSyncRefused, rooms::Target::Actor, {why}, senderActor);
  };
  if (!table_ || step_ != Step::Playing) return refuse("A partida já terminou.");
  if (!asker || !who || asker->OwnerActor() != senderActor || asker->CreatorUserId() != who->userId)
    return refuse("Este lugar não é seu.");
  // The seat is found by the account that made it, never by a nickname.
  int seat = asker->GetServerPos();
  // The returner's new object usually has no number yet, so the seat is looked up among the
  // account's other objects. One found there wins over the asker's own number.
  for (PlayerBehaviourOnline* p : manager_.GetOnlinePlayers())
    if (p->ViewId() != view && !p->CreatedAsBot() && p->GetServerPos() > 0 && p->CreatorUserId() == who->userId)
      seat = p->GetServerPos();
  if (seat == 0) return refuse("Nenhum lugar seu nesta mesa.");
  // A seat played by a bot is handed back now. If that is already under way the state is just sent
  // again. If neither holds and the number has not moved to the asker, the refusal makes the asker
  // try again shortly.
  if (table_->TakenOver(seat)) {
    table_->HandBack(seat, view);
  } else if (!table_->HandBackPending(seat) && asker->GetServerPos() != seat) {
    return refuse(kSeatInPlay);
  }
  Logg::LogInfo(Tag, "RpcAskSyncGame seat=" + std::to_string(seat) + " actor=" + std::to_string(senderActor));
  // The state is read after HandBack, so it includes that change. Resynced expects these four
  // values in this order and with these types.
  manager_.client().Rpc(view, kRpcSyncGame, rooms::Target::Actor,
                        {table_->state().ToText(), float(table_->StepElapsed()), table_->SyncText(),
                         std::int32_t(seat)},
                        senderActor);
}

void OnlineGameController::Resynced(const rooms::ValueArray& args) {
  if (step_ != Step::Rejoining) return;
  using T = rooms::Value::Type;
  // Count and types are checked before any value is read, so a malformed answer ends the return
  // instead of being half applied.
  if (args.size() != 4 || args[0].type() != T::Text || args[1].type() != T::Float || args[2].type() != T::Text ||
      args[3].type() != T::Int)
    return FailMatch(ConnectionLoss::SeatRefused, "A mesa mandou um estado que este jogo não lê.");
  OnlineTableOptions o = TableOptions();
  // The seat comes from the answer, because this client's new object may not have its number yet.
  o.mySeat = args[3].AsInt();
  if (!o.config.Valid() || o.mySeat < 1 || o.mySeat > o.config.Seats())
    return FailMatch(ConnectionLoss::SeatRefused, "A mesa mandou um lugar inválido.");
  mySeat_ = o.mySeat;
  // The added 7 makes this seed differ from StartTable's, so the new table does not repeat the
  // first one's draws.
  o.seed = options_.seed * 0x9e37ULL + std::uint64_t(mySeat_) + 7;
  // The old table is detached before the assignment below destroys it.
  manager_.AttachTable(nullptr);
  table_ = std::make_unique<OnlineTable>(o, manager_);
  table_->onHandBack = [this](int seat, int view) { MoveSeat(seat, view); };
  if (!table_->Restore(args[0].AsText(), args[1].AsFloat(), args[2].AsText()))
    return FailMatch(ConnectionLoss::SeatRefused, "A mesa mandou um estado que este jogo não lê.");
  rejoined_ = resynced_ = true;
  rejoining_ = false;
  // Back in the match: a later loss has a minute of its own.
  lostAt_ = -1;
  resyncSeconds_ = realNow_ - askedAt_;
  Logg::LogInfo(Tag, "measure: rejoin_to_table_seconds=" + std::to_string(resyncSeconds_));
  // Attached only after Restore succeeded, so the manager's calls never reach a half-filled table.
  manager_.AttachTable(table_.get());
  Logg::LogInfo(Tag, "ReplayingCards waiting end seat=" + std::to_string(mySeat_));
  Go(Step::Playing, "");
}

void OnlineGameController::MoveSeat(int seat, int view) {
  // Only the master may write the seat keys, so the other clients leave the move to it.
  if (!manager_.IsMaster()) return;
  // The bot's proxy goes; the returner's takes its number.
  rooms::ValueMap changes{{std::string(kServerPos) + std::to_string(view), std::int32_t(seat)}};
  for (PlayerBehaviourOnline* p : manager_.GetOnlinePlayers())
    if (p->GetServerPos() == seat && p->ViewId() != view) {
      // Moving seat 3 from view 12 to view 30 gives view 30's key the value 3 and view 12's key an
      // empty one, both in the single request below.
      changes[p->GetServerPosKey()] = rooms::Value();
      Logg::LogInfo(Tag, "destroy bot for seat=" + std::to_string(seat) + " view=" + std::to_string(p->ViewId()));
      manager_.client().Destroy(p->ViewId());
      break;
    }
  Logg::LogInfo(Tag, "assigning myviewid server key=" + std::to_string(view) + " serverpos=" + std::to_string(seat));
  manager_.client().SetRoomProperties(changes);
}

void OnlineGameController::OnMasterClientSwitched(const rooms::Player& newMaster) {
  Logg::LogInfo(Tag, "OnMasterClientSwitched newMasterClient=" + newMaster.nickName);
}

void OnlineGameController::Report() {
  Go(Step::Reporting, "Conferindo o resultado...");
  // Cleared before the backend answers: the match has been played out, so there is no seat to
  // return to even if the payout is slow.
  Prefs::SetGameStarted(false);
  const int winner = table_->state().matchWinner;
  // Every person who sat on the winning side, by the account that made the
  // seat, so every client names the same winners whoever plays the seat now.
  std::vector<std::string> winners;
  // An account may have two seat objects after a return, so each is listed once. Objects with no
  // number are skipped.
  for (PlayerBehaviourOnline* p : manager_.GetOnlinePlayers())
    if (!p->CreatedAsBot() && TrucoState::TeamOf(p->GetServerPos()) == winner && p->GetServerPos() > 0 &&
        std::find(winners.begin(), winners.end(), p->CreatorUserId()) == winners.end())
      winners.push_back(p->CreatorUserId());
  awaiting_ = true;
  ledger_.Report(manager_.client().CurrentRoom()->name, matchId_, table_->MatchDigestHex(), winners,
                 [this](const StakeAnswer& a) {
                   awaiting_ = false;
                   if (over()) return;
                   if (!a.ok) return Fail(a.error);
                   Settled(a);
                 });
}

// Takes the answers of both the report and the later status checks. Any state but these two leaves
// the step at Reporting, so Update keeps asking.
void OnlineGameController::Settled(const StakeAnswer& a) {
  pot_ = a.pot;
  settleState_ = a.state;
  coinsAfter_ = a.balance;
  if (a.state == "paid" || a.state == "refunded") {
    Logg::LogInfo(Tag, "settled state=" + a.state + " pot=" + std::to_string(a.pot));
    step_ = Step::Done;
    connectingText_.clear();
  }
}

void OnlineGameController::Update(double now, double realNow) {
  // Both clocks are stored first, since everything called below, and callbacks until the next
  // tick, read them.
  now_ = now;
  realNow_ = realNow;
  switch (step_) {
    case Step::SigningIn:
    case Step::Connecting:
    case Step::Joining:
      if (realNow_ - realSince_ > options_.networkLimitSeconds) {
        if (rejoining_) {
          // Try again while the seat can still be taken back.
          manager_.client().Disconnect();
          // Disconnect comes first because Continue refuses to run while the client is connected.
          // An earlier loss keeps its own text.
          Lose(loss_.empty() ? kConnectionLost : loss_, ConnectionLoss::Unreachable);
        } else {
          Fail("O servidor não respondeu a tempo.");
        }
      }
      break;
    case Step::Lobby:
      if (options_.browse) {
        // A join answered after the player gave up on it is left at once.
        if (manager_.client().InRoom()) manager_.client().LeaveRoom();
        // The player takes their time in the lobby; only getting there is bounded.
        if (!lobbyJoined_) EnterLobby();
        if (!lobbyJoined_ && realNow_ - realSince_ > options_.networkLimitSeconds) Fail("O servidor não respondeu a tempo.");
        break;
      }
      // If no list has come after 2 s, the choice is made from rooms_ as it stands; with no
      // candidates that leads to making a table.
      if (options_.quick && !listSeen_ && realNow_ - realSince_ > 2) PickQuickRoom();
      else if (realNow_ - realSince_ > options_.networkLimitSeconds) Fail("O servidor não respondeu a tempo.");
      break;
    case Step::Waiting: UpdateWaiting(); break;
    case Step::Staking: UpdateStaking(); break;
    case Step::Playing: UpdatePlaying(); break;
    case Step::Rejoining: UpdateRejoining(); break;
    // A browsing run waits here for a call to Continue. One with continueAfterDrop makes that call
    // itself after 0.5 s, and a failed attempt comes back here to be tried again until CanContinue
    // turns false.
    case Step::Lost:
      // The window's player decides (the menu's continue button) while the
      // seat can be taken back; a road of its own gives up or comes back.
      if (!options_.browse && !options_.continueAfterDrop) Fail(loss_);
      else if (!CanContinue()) FailMatch(ConnectionLoss::Expired, loss_ + " O lugar não pode mais ser retomado.");
      else if (!options_.browse && !manager_.client().IsConnected() && realNow_ - lostAt_ > 0.5) Continue();
      break;
    case Step::Reporting:
      // After leaving for good only the forfeit's answer ends this step, so no status is asked
      // for.
      if (quit_) {
        if (realNow_ - realSince_ > options_.networkLimitSeconds) Fail("O servidor não respondeu à saída.");
        break;
      }
      if (!awaiting_ && realNow_ >= nextPoll_) {
        // At most one request is open and they start at least 0.25 s apart. awaiting_ also covers
        // the report itself, so asking begins after its answer.
        nextPoll_ = realNow_ + 0.25;
        awaiting_ = true;
        ledger_.Status(manager_.client().CurrentRoom() ? manager_.client().CurrentRoom()->name : "", matchId_,
                       [this](const StakeAnswer& a) {
                         awaiting_ = false;
                         if (!over() && a.ok) Settled(a);
                       });
      }
      if (realNow_ - realSince_ > options_.settleLimitSeconds) Fail("O servidor não pagou o pote a tempo.");
      break;
    default: break;
  }
}

bool OnlineGameController::Succeeded() const {
  // This judges whether the run went well, not who won: a lost match succeeds, and so does a
  // forfeit the backend accepted. A single divergence between the clients is enough to fail it.
  return step_ == Step::Done && table_ && (table_->finished() || quit_) && table_->divergences() == 0;
}

std::string OnlineGameController::Line() const {
  if (!table_) return "result=lose games=0-0 error=" + error_;
  const TrucoState& s = table_->state();
  const int team = TrucoState::TeamOf(mySeat_);
  int mine = 0, theirs = 0;
  // Games are counted from this client's side: winners 1, 2, 1 give 2-1 for team 1 and 1-2 for
  // team 2.
  for (int i = 0; i < s.jogosCount; ++i) (s.vencedoresJogos[size_t(i)] == team ? mine : theirs)++;
  return std::string("result=") + (s.matchWinner == team ? "win" : "lose") + " games=" + std::to_string(mine) + "-" +
         std::to_string(theirs) + " team=" + std::to_string(team) + " seat=" + std::to_string(mySeat_) +
         " humans=" + std::to_string(humans_) + " bots=" + std::to_string(bots_) + " pot=" + std::to_string(pot_) +
         " coins_before=" + std::to_string(coinsBefore_) + " coins_after=" + std::to_string(coinsAfter_) +
         " match_digest=" + table_->MatchDigestHex() + " divergences=" + std::to_string(table_->divergences()) +
         " rejoined=" + (rejoined_ ? "1" : "0") + " resynced=" + (resynced_ ? "1" : "0") +
         " bot_turns=" + std::to_string(table_->botTurns());
}

}  // namespace truco
