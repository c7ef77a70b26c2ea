/*
 * Keeps a client's copy of a room in step with a server over one WebSocket at a time. Socket
 * events are posted to the dispatcher, where they drive a state machine: hello, welcome, then
 * lobby or room. Requests are checked against that state, encoded and sent; the room copy mostly
 * changes when the server's messages come back through HandleMessage, which then tells the
 * listeners. Each socket has a generation number, so events from a replaced one are ignored. A
 * join may be redirected to another server, where the client signs in again and repeats it.
 */
#include "platform/rooms/client/RoomClient.h"

#include <algorithm>
#include <boost/json.hpp>
#include <chrono>

#include "platform/engine/core/Debug.h"
#include "platform/rooms/protocol/ClientCodec.h"

namespace rooms {
namespace json = boost::json;

// Outlives the client inside callbacks still queued on the dispatcher.
struct RoomClient::Link {
  // Set to null by the client's destructor. Posted callbacks hold the Link by shared_ptr and test
  // this pointer before touching the client.
  RoomClient* owner = nullptr;
};

namespace {

// Steady clock, so a change of the wall clock can't distort a measured round trip. The value only
// has meaning as a difference within this process.
std::int64_t NowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The parser stores whole numbers as signed or unsigned 64-bit values, so both are accepted. A
// fraction, a string or a missing key gives the fallback. The result is narrowed to int without a
// range check.
int IntField(const json::object& o, const char* key, int fallback = 0) {
  auto v = o.if_contains(key);
  if (!v) return fallback;
  if (v->is_int64()) return static_cast<int>(v->get_int64());
  if (v->is_uint64()) return static_cast<int>(v->get_uint64());
  return fallback;
}

std::int64_t Int64Field(const json::object& o, const char* key) {
  auto v = o.if_contains(key);
  if (v && v->is_int64()) return v->get_int64();
  if (v && v->is_uint64()) return static_cast<std::int64_t>(v->get_uint64());
  return 0;
}

bool BoolField(const json::object& o, const char* key, bool fallback = false) {
  auto v = o.if_contains(key);
  return v && v->is_bool() ? v->get_bool() : fallback;
}

std::string TextField(const json::object& o, const char* key) {
  auto v = o.if_contains(key);
  return v && v->is_string() ? std::string(v->get_string()) : std::string();
}

// A missing field and one that doesn't convert both read as an empty map, so callers can't tell
// them apart.
ValueMap MapField(const json::object& o, const char* key) {
  auto v = o.if_contains(key);
  if (!v) return {};
  return MapFromJson(*v).value_or(ValueMap{});
}

ValueArray ArrayField(const json::object& o, const char* key) {
  auto v = o.if_contains(key);
  if (!v) return {};
  return ArrayFromJson(*v).value_or(ValueArray{});
}

// Leaves isLocal and isMasterClient false: they depend on the room's actor numbers, which the
// caller has to compare.
Player PlayerFrom(const json::object& o) {
  Player p;
  p.actorNumber = IntField(o, "actor");
  p.userId = TextField(o, "user");
  p.nickName = TextField(o, "nick");
  p.customProperties = MapField(o, "props");
  p.isInactive = BoolField(o, "inactive");
  return p;
}

NetworkObject ObjectFrom(const json::object& o) {
  NetworkObject n;
  n.viewId = IntField(o, "view");
  n.templateName = TextField(o, "template");
  n.ownerActor = IntField(o, "owner");
  n.creatorActor = IntField(o, "creator");
  n.creatorUser = TextField(o, "creatorUser");
  n.creationData = ArrayField(o, "data");
  return n;
}

// Merges a change set into target: a null value deletes its key and the rest overwrite or add.
// With {a:1, b:2} and changes {a:null, c:3}, the result is {b:2, c:3}.
void Apply(ValueMap& target, const ValueMap& changes) {
  for (const auto& [k, v] : changes) {
    if (v.IsNull()) target.erase(k);
    else target[k] = v;
  }
}

}  // namespace

RoomClient::RoomClient(engine::Dispatcher& dispatcher, net::IoThread& io, RoomClientOptions options)
    : dispatcher_(dispatcher), io_(io), options_(std::move(options)), link_(std::make_shared<Link>()) {
  link_->owner = this;
}

RoomClient::~RoomClient() {
  // Cut the link before the socket goes, so that a callback posted while the socket is being
  // destroyed finds no owner.
  link_->owner = nullptr;
  socket_.reset();
}

void RoomClient::AddListener(RoomClientListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void RoomClient::RemoveListener(RoomClientListener* listener) { std::erase(listeners_, listener); }

// Walks a copy of the list, because a listener may add or remove listeners while it is being
// called. One removed during the round is skipped by the second lookup; one added during it first
// hears the next notification.
template <typename F>
void RoomClient::Notify(F&& f) {
  auto copy = listeners_;
  for (auto* l : copy) {
    if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) f(*l);
  }
}

// True also in the passing states JoiningLobby, Joining and Leaving, where IsConnectedAndReady is
// false and SendMessage refuses to send.
bool RoomClient::IsConnected() const {
  return state_ != ClientState::Disconnected && state_ != ClientState::Connecting &&
         state_ != ClientState::Authenticating && state_ != ClientState::Disconnecting;
}

bool RoomClient::IsConnectedAndReady() const {
  return state_ == ClientState::ConnectedToMaster || state_ == ClientState::JoinedLobby ||
         state_ == ClientState::Joined;
}

bool RoomClient::Connect(const std::string& url, const std::string& ticket, const std::string& nickName) {
  if (state_ != ClientState::Disconnected) return false;
  ticket_ = ticket;
  nickName_ = nickName;
  disconnectRequested_ = false;
  redirecting_ = false;
  if (!OpenSocket(url)) return false;
  // Setting the state after the socket has started is in time, because OnSocketOpen is reached
  // only through a callback posted to the dispatcher.
  state_ = ClientState::Connecting;
  return true;
}

bool RoomClient::OpenSocket(const std::string& url) {
  // From here on, events of an earlier socket carry an older number and are dropped by
  // OnSocketOpen, OnFrame and OnSocketClosed. The number is raised even if the url then proves
  // bad.
  ++generation_;
  std::uint64_t generation = generation_;
  auto link = link_;
  auto& dispatcher = dispatcher_;
  net::WebSocketClient::Handlers handlers;
  // The handlers capture the link, the generation and the dispatcher, but not this. The link's
  // owner is read only inside the posted callback, not where the socket calls the handler. The
  // dispatcher is held by reference and must outlive the socket.
  handlers.onOpen = [link, generation, &dispatcher] {
    dispatcher.Post([link, generation] {
      if (link->owner) link->owner->OnSocketOpen(generation);
    });
  };
  handlers.onMessage = [link, generation, &dispatcher](std::string_view data, bool) {
    // The view's bytes belong to the socket's side and may be gone when the callback runs, so the
    // text is copied into it.
    dispatcher.Post([link, generation, text = std::string(data)] {
      if (link->owner) link->owner->OnFrame(generation, text);
    });
  };
  handlers.onClose = [link, generation, &dispatcher](const std::string& reason) {
    dispatcher.Post([link, generation, reason] {
      if (link->owner) link->owner->OnSocketClosed(generation, reason);
    });
  };
  net::WebSocketClientOptions socketOptions;
  socketOptions.localAddress = options_.localAddress;
  socketOptions.connectTimeout = std::chrono::milliseconds(options_.connectTimeoutMs);
  socketOptions.idleTimeout = std::chrono::milliseconds(options_.idleTimeoutMs);
  socket_ = std::make_unique<net::WebSocketClient>(io_, socketOptions, std::move(handlers));
  // Both flags describe the current socket and help OnSocketClosed choose a cause, so they start
  // afresh with each one.
  authFailed_ = false;
  opened_ = false;
  if (!socket_->Connect(url)) {
    socket_.reset();
    engine::Debug::LogWarning("RoomClient bad url=" + url);
    return false;
  }
  url_ = url;
  return true;
}

// Moves a pending join to the server named in the redirect. The request is kept, not sent: the new
// socket has to open and be welcomed first, and then HandleMessage sends it again. A create keeps
// its own room name, while a join takes the name from the redirect.
void RoomClient::FollowRedirect(const json::object& o) {
  const std::string url = TextField(o, "url");
  const std::string op = TextField(o, "op");
  ClientMessage request = pendingJoin_;
  if (op == "join" || op == "rejoin") {
    // A random join comes back as the room it found there.
    if (request.op == ClientOp::JoinRandom) request.op = ClientOp::Join;
    request.roomName = TextField(o, "name");
  }
  pendingJoin_ = request;
  ++redirects_;
  engine::Debug::Write(engine::LogSeverity::Verbose, "RoomClient redirected op=" + op + " node=" + TextField(o, "node"));
  // The old socket goes quietly: its close belongs to an older generation.
  if (socket_) socket_->Close();
  // Keeps the old socket alive until this method returns, while OpenSocket fills socket_ with the
  // new one.
  auto old = std::move(socket_);
  if (!OpenSocket(url)) {
    // With no usable address there is no connection left, so listeners hear of both the failed
    // join and the disconnect. The state is set first, which lets them call Connect from either
    // callback.
    state_ = ClientState::Disconnected;
    pendingJoinRid_ = 0;
    Notify([&](RoomClientListener& l) { l.OnJoinRoomFailed("redirect_failed", "bad node address"); });
    Notify([&](RoomClientListener& l) { l.OnDisconnected(DisconnectCause::ConnectFailed, "bad node address"); });
    return;
  }
  redirecting_ = true;
  state_ = ClientState::Connecting;
}

// Only starts the close. The client counts as Disconnected, and listeners are told, once
// OnSocketClosed runs; until then Connect returns false.
void RoomClient::Disconnect() {
  if (!socket_ || state_ == ClientState::Disconnected) return;
  disconnectRequested_ = true;
  state_ = ClientState::Disconnecting;
  socket_->Close();
}

// Aborts the socket without marking the end as requested, so the cause reported later is not
// ClientRequest, unless Disconnect was called before.
void RoomClient::DropConnection() {
  if (socket_) socket_->Abort();
}

void RoomClient::OnSocketOpen(std::uint64_t generation) {
  if (generation != generation_) return;
  opened_ = true;
  // Disconnect may have been called while the open event was waiting in the queue; no hello is
  // sent then.
  if (state_ != ClientState::Connecting) return;
  state_ = ClientState::Authenticating;
  ClientMessage hello;
  hello.op = ClientOp::Hello;
  hello.ticket = ticket_;
  hello.nick = nickName_;
  // Sent straight to the socket, because SendMessage refuses in the Authenticating state.
  socket_->Send(ClientCodec::Encode(hello));
}

void RoomClient::OnSocketClosed(std::uint64_t generation, const std::string& reason) {
  if (generation != generation_) return;
  DisconnectCause cause;
  // The first match wins. A close the user asked for counts as ClientRequest even if signing in
  // had failed, and a rejected hello counts as AuthenticationFailed although the socket did open.
  // After that, an empty reason separates a close by the server from a broken connection.
  if (disconnectRequested_) cause = DisconnectCause::ClientRequest;
  else if (authFailed_) cause = DisconnectCause::AuthenticationFailed;
  else if (!opened_) cause = DisconnectCause::ConnectFailed;
  else if (reason.empty()) cause = DisconnectCause::ServerClosed;
  else cause = DisconnectCause::ConnectionLost;
  // The socket closed before the redirected join could be repeated. That join is still owed an
  // answer, so its failure is reported before the disconnect. The callback follows pendingJoinOp_,
  // the operation the user started, since a redirect may have turned a random join into a plain
  // one.
  if (redirecting_) {
    redirecting_ = false;
    const ClientOp op = pendingJoinOp_;
    Notify([&](RoomClientListener& l) {
      if (op == ClientOp::Create) l.OnCreateRoomFailed("redirect_failed", "the room's server cannot be reached");
      else if (op == ClientOp::JoinRandom) l.OnJoinRandomFailed("redirect_failed", "the room's server cannot be reached");
      else l.OnJoinRoomFailed("redirect_failed", "the room's server cannot be reached");
    });
  }
  state_ = ClientState::Disconnected;
  ClearRoom();
  roomList_.clear();
  roomListTotal_ = 0;
  // This has to come before OnDisconnected: a listener may call Connect there, and raising the
  // number afterwards would make the new socket's events stale.
  ++generation_;  // anything still queued from this socket is stale
  Notify([&](RoomClientListener& l) { l.OnDisconnected(cause, reason); });
}

void RoomClient::ClearRoom() {
  room_ = ClientRoom{};
  actor_ = 0;
  pendingJoinRid_ = 0;
}

// The gate for requests once signed in. It tests the current state, so callers that move to a
// passing state such as Joining or Leaving must send first and change the state afterwards.
bool RoomClient::SendMessage(ClientMessage message) {
  if (!socket_ || !IsConnectedAndReady()) return false;
  socket_->Send(ClientCodec::Encode(message));
  return true;
}

// The name is remembered even when nothing can be sent, and then goes out with the next hello.
void RoomClient::SetNickName(const std::string& nickName) {
  nickName_ = nickName;
  ClientMessage m;
  m.op = ClientOp::Nick;
  m.nick = nickName;
  SendMessage(std::move(m));
}

bool RoomClient::JoinLobby(const RoomListFilter& filter) {
  if (state_ != ClientState::ConnectedToMaster && state_ != ClientState::JoinedLobby) return false;
  // Repeating the same filter is refused, but a different one may be sent from inside the lobby.
  // The state then stays JoinedLobby, so the server's answer causes no second OnJoinedLobby.
  if (state_ == ClientState::JoinedLobby && filter == roomListFilter_) return false;
  ClientMessage m;
  m.op = ClientOp::LobbyJoin;
  m.filter = filter.properties;
  m.filterMaxPlayers = filter.maxPlayers;
  m.listLimit = filter.limit;
  if (!SendMessage(std::move(m))) return false;
  if (state_ == ClientState::ConnectedToMaster) state_ = ClientState::JoiningLobby;
  roomListFilter_ = filter;
  roomListVersion_ = -1;  // the list for the new filter replaces any
  return true;
}

bool RoomClient::LeaveLobby() {
  // The state stays JoinedLobby until the server's lobby.left arrives.
  if (state_ != ClientState::JoinedLobby) return false;
  ClientMessage m;
  m.op = ClientOp::LobbyLeave;
  return SendMessage(std::move(m));
}

bool RoomClient::CreateRoom(const std::string& name, const RoomOptions& options) {
  ClientMessage m;
  m.op = ClientOp::Create;
  m.roomName = name;
  m.options = options;
  return SendJoin(std::move(m));
}

bool RoomClient::JoinRoom(const std::string& name) {
  ClientMessage m;
  m.op = ClientOp::Join;
  m.roomName = name;
  return SendJoin(std::move(m));
}

bool RoomClient::RejoinRoom(const std::string& name) {
  ClientMessage m;
  m.op = ClientOp::Rejoin;
  m.roomName = name;
  return SendJoin(std::move(m));
}

bool RoomClient::JoinRandomRoom(const ValueMap& expectedProperties, int expectedMaxPlayers) {
  ClientMessage m;
  m.op = ClientOp::JoinRandom;
  m.filter = expectedProperties;
  m.filterMaxPlayers = expectedMaxPlayers;
  return SendJoin(std::move(m));
}

// Common path of create, join, rejoin and random join. The fresh rid ties a later error or
// redirect to this attempt, so an answer to an earlier one can't end it.
bool RoomClient::SendJoin(ClientMessage message) {
  if (state_ != ClientState::ConnectedToMaster && state_ != ClientState::JoinedLobby) return false;
  message.rid = nextRid_++;
  pendingJoinRid_ = message.rid;
  // When a redirect is being followed, the original operation and the redirect count must survive
  // this call: the first picks the failure callback, the second limits the chain.
  if (!redirecting_) {
    pendingJoinOp_ = message.op;
    redirects_ = 0;
  }
  pendingJoin_ = message;
  if (!SendMessage(std::move(message))) return false;
  state_ = ClientState::Joining;
  return true;
}

bool RoomClient::LeaveRoom() {
  if (!InRoom()) return false;
  ClientMessage m;
  m.op = ClientOp::Leave;
  if (!SendMessage(std::move(m))) return false;
  state_ = ClientState::Leaving;
  return true;
}

const Player* RoomClient::LocalPlayer() const { return InRoom() ? room_.FindPlayer(actor_) : nullptr; }

bool RoomClient::IsMasterClient() const { return InRoom() && room_.masterActor == actor_; }

const Player* RoomClient::MasterClient() const { return InRoom() ? room_.FindPlayer(room_.masterActor) : nullptr; }

// The pointers lead into the room's own map, in order of actor number. They last only until that
// player is removed or the room is cleared or replaced, so they should not be kept across
// messages.
std::vector<const Player*> RoomClient::PlayerList() const {
  std::vector<const Player*> out;
  if (!InRoom()) return out;
  for (const auto& [a, p] : room_.players) out.push_back(&p);
  return out;
}

// Only asks. The local copy changes, and listeners are told, when the server sends a props
// message.
bool RoomClient::SetRoomProperties(const ValueMap& changes) {
  if (!InRoom()) return false;
  ClientMessage m;
  m.op = ClientOp::Props;
  m.actor = 0;
  m.properties = changes;
  return SendMessage(std::move(m));
}

bool RoomClient::SetPlayerProperties(int actor, const ValueMap& changes) {
  // Actor 0 in a Props message addresses the room itself, so it is refused here as a player.
  if (!InRoom() || actor <= 0) return false;
  ClientMessage m;
  m.op = ClientOp::Props;
  m.actor = actor;
  m.properties = changes;
  return SendMessage(std::move(m));
}

// Erases the key from this client's copy alone: nothing is sent and no listener is told. A later
// props message can bring it back.
void RoomClient::RemoveLocalRoomProperty(const std::string& key) {
  if (InRoom()) room_.customProperties.erase(key);
}

bool RoomClient::SetRoomOpen(bool open) {
  if (!InRoom()) return false;
  ClientMessage m;
  m.op = ClientOp::RoomState;
  m.open = open;
  return SendMessage(std::move(m));
}

bool RoomClient::SetRoomVisible(bool visible) {
  if (!InRoom()) return false;
  ClientMessage m;
  m.op = ClientOp::RoomState;
  m.visible = visible;
  return SendMessage(std::move(m));
}

// Picks a view id and asks the server to spawn the object. The id is returned at once, but the
// object enters the room copy, and listeners hear of it, only with the spawned message. Zero means
// nothing was sent.
int RoomClient::Instantiate(const std::string& templateName, const ValueArray& creationData) {
  if (!InRoom() || actor_ <= 0) return 0;
  int view = 0;
  for (int tries = 0; tries < 999; ++tries) {
    // Each actor has its own block of ids, so clients can choose without asking each other: actor
    // 3 uses 3001 to 3999. The sequence wraps from 999 to 1, and at most 999 tries cover the whole
    // block once, skipping ids still present in the room.
    int candidate = actor_ * 1000 + nextViewSeq_;
    nextViewSeq_ = nextViewSeq_ % 999 + 1;
    if (!room_.FindObject(candidate)) {
      view = candidate;
      break;
    }
  }
  if (view == 0) return 0;
  ClientMessage m;
  m.op = ClientOp::Spawn;
  m.view = view;
  m.templateName = templateName;
  m.data = creationData;
  return SendMessage(std::move(m)) ? view : 0;
}

bool RoomClient::Destroy(int viewId) {
  if (!InRoom()) return false;
  ClientMessage m;
  m.op = ClientOp::Destroy;
  m.view = viewId;
  return SendMessage(std::move(m));
}

bool RoomClient::TransferOwnership(int viewId, int newOwnerActor) {
  if (!InRoom() || newOwnerActor <= 0) return false;
  ClientMessage m;
  m.op = ClientOp::Own;
  m.view = viewId;
  m.toActor = newOwnerActor;
  return SendMessage(std::move(m));
}

// The pointer leads into a vector that spawned and destroyed messages change, so use it at once
// and don't store it.
const NetworkObject* RoomClient::FindObject(int viewId) const { return InRoom() ? room_.FindObject(viewId) : nullptr; }

bool RoomClient::Rpc(int viewId, const std::string& method, Target target, const ValueArray& args, int targetActor) {
  if (!InRoom()) return false;
  // A call to a single actor needs its number; for the other targets targetActor is passed along
  // unchecked.
  if (target == Target::Actor && targetActor <= 0) return false;
  ClientMessage m;
  m.op = ClientOp::Rpc;
  m.view = viewId;
  m.method = method;
  m.target = target;
  m.toActor = targetActor;
  m.data = args;
  return SendMessage(std::move(m));
}

bool RoomClient::RaiseEvent(int code, const Value& content, Target target, int targetActor) {
  // Unlike Rpc, an event can't be aimed at the master; such a call returns false and sends
  // nothing.
  if (!InRoom() || target == Target::Master) return false;
  if (target == Target::Actor && targetActor <= 0) return false;
  ClientMessage m;
  m.op = ClientOp::Event;
  m.code = code;
  m.content = content;
  m.target = target;
  m.toActor = targetActor;
  return SendMessage(std::move(m));
}

bool RoomClient::Ping() {
  ClientMessage m;
  m.op = ClientOp::Ping;
  pingSentUs_ = NowUs();
  // The send time doubles as the ping's id, so the pong can be matched and timed from one number.
  // A newer ping replaces it, and the pong of an older one is then ignored.
  m.pingId = pingSentUs_;
  return SendMessage(std::move(m));
}

void RoomClient::OnFrame(std::uint64_t generation, const std::string& text) {
  if (generation != generation_) return;
  json::error_code ec;
  json::value v = json::parse(text, ec);
  // A frame that isn't a JSON object is logged and skipped; the connection stays up.
  if (ec || !v.is_object()) {
    engine::Debug::LogWarning("RoomClient unreadable frame from server");
    return;
  }
  HandleMessage(v.get_object());
}

// Builds the room copy afresh from the server's snapshot, so nothing of an earlier room remains.
// The state changes only after everything is filled in, and listeners are called last, so they see
// a complete room.
void RoomClient::HandleJoined(const json::object& o) {
  room_ = ClientRoom{};
  actor_ = IntField(o, "actor");
  room_.seatProof = TextField(o, "seatProof");
  if (auto info = o.if_contains("room"); info && info->is_object()) {
    const auto& r = info->get_object();
    room_.name = TextField(r, "name");
    room_.maxPlayers = IntField(r, "max");
    room_.isOpen = BoolField(r, "open", true);
    room_.isVisible = BoolField(r, "visible", true);
    room_.playerTtlMs = IntField(r, "playerTtl");
    room_.emptyRoomTtlMs = IntField(r, "emptyTtl");
    room_.returnTtlMs = IntField(r, "returnTtl");
    room_.keepObjectsOfLeaver = BoolField(r, "keepObjects");
    room_.customProperties = MapField(r, "props");
    room_.masterActor = IntField(r, "master");
    if (auto lp = r.if_contains("lobbyProps"); lp && lp->is_array()) {
      for (const auto& k : lp->get_array())
        if (k.is_string()) room_.lobbyProperties.emplace_back(k.get_string());
    }
    if (auto mk = r.if_contains("masterKeys"); mk && mk->is_array()) {
      for (const auto& k : mk->get_array())
        if (k.is_string()) room_.masterKeys.emplace_back(k.get_string());
    }
  }
  if (auto players = o.if_contains("players"); players && players->is_array()) {
    for (const auto& p : players->get_array()) {
      if (!p.is_object()) continue;
      Player player = PlayerFrom(p.get_object());
      room_.players[player.actorNumber] = std::move(player);
    }
  }
  // Done after both the room and the players are read, since the flags compare each player with
  // the local and master actor numbers.
  for (auto& [a, p] : room_.players) {
    p.isLocal = a == actor_;
    p.isMasterClient = a == room_.masterActor;
  }
  int highestOwn = 0;
  if (auto objects = o.if_contains("objects"); objects && objects->is_array()) {
    for (const auto& obj : objects->get_array()) {
      if (!obj.is_object()) continue;
      room_.objects.push_back(ObjectFrom(obj.get_object()));
      int view = room_.objects.back().viewId;
      // For actor 3, view 3007 gives block 3 and sequence 7, so the next id tried is 3008. Ids
      // from other actors' blocks don't count; with none of our own the sequence starts at 1, as
      // it also does after 999.
      if (view / 1000 == actor_) highestOwn = std::max(highestOwn, view % 1000);
    }
  }
  // A returning actor must not reuse the ids of objects it left behind.
  nextViewSeq_ = highestOwn % 999 + 1;
  pendingJoinRid_ = 0;
  state_ = ClientState::Joined;
  bool created = BoolField(o, "created");
  if (created) Notify([](RoomClientListener& l) { l.OnCreatedRoom(); });
  Notify([](RoomClientListener& l) { l.OnJoinedRoom(); });
  // Announced from a copy, because listeners may act on the client in between. If one of them
  // makes InRoom() false, the remaining objects are not announced.
  std::vector<NetworkObject> existing = room_.objects;
  for (const auto& obj : existing) {
    if (!InRoom()) break;
    Notify([&](RoomClientListener& l) { l.OnNetworkInstantiate(obj); });
  }
}

void RoomClient::HandleMessage(const json::object& o) {
  std::string t = TextField(o, "t");
  if (t == "welcome") {
    userId_ = TextField(o, "user");
    nickName_ = TextField(o, "nick");
    if (state_ == ClientState::Authenticating) {
      state_ = ClientState::ConnectedToMaster;
      // After a redirect the join is repeated instead of reporting OnConnectedToMaster, so
      // listeners don't see a second sign-in. The state is already ConnectedToMaster, as SendJoin
      // demands, and redirecting_ is cleared only afterwards because SendJoin reads it.
      if (redirecting_) {
        SendJoin(pendingJoin_);
        redirecting_ = false;
        return;
      }
      Notify([](RoomClientListener& l) { l.OnConnectedToMaster(); });
    }
    return;
  }
  if (t == "redirect") {
    constexpr int kMaxRedirects = 3;
    // With a limit of 3, the redirects numbered 1 to 3 are followed and a fourth ends the join, so
    // servers that point at each other can't keep the client moving forever. A redirect with
    // another rid is ignored.
    if (state_ == ClientState::Joining && Int64Field(o, "rid") == pendingJoinRid_ && redirects_ < kMaxRedirects) {
      FollowRedirect(o);
    } else if (state_ == ClientState::Joining && Int64Field(o, "rid") == pendingJoinRid_) {
      pendingJoinRid_ = 0;
      state_ = ClientState::ConnectedToMaster;
      Notify([&](RoomClientListener& l) { l.OnJoinRoomFailed("redirect_failed", "sent from node to node"); });
    }
    return;
  }
  if (t == "pong") {
    // Microseconds to milliseconds: 42500 becomes 42.5.
    if (Int64Field(o, "id") == pingSentUs_) lastRoundTripMs_ = static_cast<double>(NowUs() - pingSentUs_) / 1000.0;
    return;
  }
  if (t == "error") {
    std::string op = TextField(o, "op"), code = TextField(o, "code"), message = TextField(o, "message");
    std::int64_t rid = Int64Field(o, "rid");
    // Only remembered here; OnSocketClosed turns it into the cause when the connection ends.
    if (op == "hello") authFailed_ = true;
    engine::Debug::LogWarning("RoomClient error op=" + op + " code=" + code + " message=" + message);
    // A rid of 0 means that the error names no request, and pendingJoinRid_ is 0 when no join is
    // pending, so the two must not match. A refused join leaves the client in ConnectedToMaster
    // even if it was sent from the lobby. OnError follows in either case.
    if (state_ == ClientState::Joining && rid != 0 && rid == pendingJoinRid_) {
      pendingJoinRid_ = 0;
      state_ = ClientState::ConnectedToMaster;
      if (pendingJoinOp_ == ClientOp::Create) Notify([&](RoomClientListener& l) { l.OnCreateRoomFailed(code, message); });
      else if (pendingJoinOp_ == ClientOp::JoinRandom) Notify([&](RoomClientListener& l) { l.OnJoinRandomFailed(code, message); });
      else Notify([&](RoomClientListener& l) { l.OnJoinRoomFailed(code, message); });
    }
    Notify([&](RoomClientListener& l) { l.OnError(op, code, message); });
    return;
  }
  if (t == "lobby.joined") {
    if (state_ == ClientState::JoiningLobby || state_ == ClientState::ConnectedToMaster) {
      state_ = ClientState::JoinedLobby;
      Notify([](RoomClientListener& l) { l.OnJoinedLobby(); });
    }
    return;
  }
  if (t == "lobby.left") {
    if (state_ == ClientState::JoinedLobby) state_ = ClientState::ConnectedToMaster;
    roomList_.clear();
    roomListTotal_ = 0;
    Notify([](RoomClientListener& l) { l.OnLeftLobby(); });
    return;
  }
  if (t == "rooms") {
    // Lists are sent apart from the rest: one may still arrive after the
    // lobby was left, or after a newer one.
    if (state_ != ClientState::JoinedLobby && state_ != ClientState::JoiningLobby) return;
    std::int64_t version = Int64Field(o, "version");
    // An equal version is accepted, only an older one is dropped. JoinLobby resets the mark to -1,
    // so the first list after a new filter passes whatever its version, from 0 up.
    if (version < roomListVersion_) return;
    roomListVersion_ = version;
    std::vector<RoomInfo> fresh;
    if (auto list = o.if_contains("rooms"); list && list->is_array()) {
      for (const auto& e : list->get_array()) {
        if (!e.is_object()) continue;
        const auto& r = e.get_object();
        RoomInfo info;
        info.name = TextField(r, "name");
        info.playerCount = IntField(r, "players");
        info.maxPlayers = IntField(r, "max");
        info.isOpen = BoolField(r, "open", true);
        info.customProperties = MapField(r, "props");
        fresh.push_back(std::move(info));
      }
    }
    // Listeners get the whole new list plus a marked entry for each room that vanished. If the old
    // list was A, B and the new one is B, C, they receive B, C and then A with removedFromList
    // set.
    std::vector<RoomInfo> changed = fresh;
    for (const auto& old : roomList_) {
      if (std::any_of(fresh.begin(), fresh.end(), [&](const RoomInfo& x) { return x.name == old.name; })) continue;
      RoomInfo gone;
      gone.name = old.name;
      gone.isVisible = false;
      gone.removedFromList = true;
      changed.push_back(std::move(gone));
    }
    roomList_ = std::move(fresh);
    roomListTotal_ = IntField(o, "total", static_cast<int>(roomList_.size()));
    Notify([&](RoomClientListener& l) { l.OnRoomListUpdate(changed); });
    return;
  }
  if (t == "joined") return HandleJoined(o);
  if (t == "left") {
    // Accepted in a room even if LeaveRoom wasn't called, so the server can also end the stay.
    if (!InRoom() && state_ != ClientState::Leaving) return;
    ClearRoom();
    state_ = ClientState::ConnectedToMaster;
    Notify([](RoomClientListener& l) { l.OnLeftRoom(); });
    return;
  }
  if (!InRoom() && state_ != ClientState::Leaving) return;  // room traffic after we left

  if (t == "player.entered") {
    auto p = o.if_contains("player");
    if (!p || !p->is_object()) return;
    Player player = PlayerFrom(p->get_object());
    player.isInactive = false;
    player.isMasterClient = player.actorNumber == room_.masterActor;
    // Overwrites an entry with the same actor number, so a player who was inactive and comes back
    // is active again with fresh data.
    room_.players[player.actorNumber] = player;
    Notify([&](RoomClientListener& l) { l.OnPlayerEnteredRoom(player); });
  } else if (t == "player.inactive") {
    auto it = room_.players.find(IntField(o, "actor"));
    if (it == room_.players.end()) return;
    it->second.isInactive = true;
    Player copy = it->second;
    // The player stays in the room copy. Listeners get the same callback as for a real departure
    // and can tell the two apart by isInactive, which is true here and forced to false for
    // player.left.
    Notify([&](RoomClientListener& l) { l.OnPlayerLeftRoom(copy); });
  } else if (t == "player.left") {
    int actor = IntField(o, "actor");
    auto it = room_.players.find(actor);
    if (it == room_.players.end()) return;
    Player copy = it->second;
    copy.isInactive = false;
    room_.players.erase(it);
    // The leaver's objects remain with owner 0; it takes a destroyed message to remove one.
    for (auto& obj : room_.objects)
      if (obj.ownerActor == actor) obj.ownerActor = 0;
    Notify([&](RoomClientListener& l) { l.OnPlayerLeftRoom(copy); });
  } else if (t == "master") {
    room_.masterActor = IntField(o, "actor");
    for (auto& [a, p] : room_.players) p.isMasterClient = a == room_.masterActor;
    // The flags are updated in any case, but the switch is announced only if the new master is
    // among the known players.
    if (const Player* m = room_.FindPlayer(room_.masterActor)) {
      Player copy = *m;
      Notify([&](RoomClientListener& l) { l.OnMasterClientSwitched(copy); });
    }
  } else if (t == "props") {
    int actor = IntField(o, "actor");
    int by = IntField(o, "by");
    ValueMap changes = MapField(o, "set");
    if (actor == 0) {
      Apply(room_.customProperties, changes);
      // Listeners get the change set itself, so a deleted key shows up as a null value that the
      // stored properties no longer contain.
      Notify([&](RoomClientListener& l) { l.OnRoomPropertiesUpdate(changes, by); });
    } else {
      auto it = room_.players.find(actor);
      if (it == room_.players.end()) return;
      Apply(it->second.customProperties, changes);
      Player copy = it->second;
      Notify([&](RoomClientListener& l) { l.OnPlayerPropertiesUpdate(copy, changes, by); });
    }
  } else if (t == "nick") {
    auto it = room_.players.find(IntField(o, "actor"));
    if (it == room_.players.end()) return;
    it->second.nickName = TextField(o, "nick");
    Player copy = it->second;
    Notify([&](RoomClientListener& l) { l.OnNicknameChanged(copy); });
  } else if (t == "roomState") {
    // The current value is the fallback, so a message that carries only one of the two leaves the
    // other as it was. No listener is called.
    room_.isOpen = BoolField(o, "open", room_.isOpen);
    room_.isVisible = BoolField(o, "visible", room_.isVisible);
  } else if (t == "spawned") {
    NetworkObject obj = ObjectFrom(o);
    room_.objects.push_back(obj);
    Notify([&](RoomClientListener& l) { l.OnNetworkInstantiate(obj); });
  } else if (t == "destroyed") {
    int view = IntField(o, "view");
    auto it = std::find_if(room_.objects.begin(), room_.objects.end(), [view](const NetworkObject& x) { return x.viewId == view; });
    if (it == room_.objects.end()) return;
    // Copied before the erase, which would leave the iterator invalid; by the time listeners run,
    // the object is no longer found by its id.
    NetworkObject copy = *it;
    room_.objects.erase(it);
    Notify([&](RoomClientListener& l) { l.OnNetworkDestroy(copy); });
  } else if (t == "owner") {
    int view = IntField(o, "view");
    for (auto& obj : room_.objects) {
      if (obj.viewId != view) continue;
      // Saved before the overwrite so listeners learn both owners; it is 0 if the object had none.
      int previous = obj.ownerActor;
      obj.ownerActor = IntField(o, "owner");
      NetworkObject copy = obj;
      Notify([&](RoomClientListener& l) { l.OnOwnershipTransferred(copy, previous); });
      break;
    }
  } else if (t == "rpc") {
    const NetworkObject* obj = room_.FindObject(IntField(o, "view"));
    if (!obj) {
      engine::Debug::LogWarning("RoomClient rpc for unknown view=" + std::to_string(IntField(o, "view")));
      return;
    }
    // Listeners get a copy, so the reference they hold doesn't depend on the room's vector staying
    // unchanged during the calls.
    NetworkObject copy = *obj;
    std::string method = TextField(o, "m");
    ValueArray args = ArrayField(o, "args");
    int from = IntField(o, "from");
    Notify([&](RoomClientListener& l) { l.OnRpc(copy, method, args, from); });
  } else if (t == "event") {
    int code = IntField(o, "code");
    Value content;
    // Missing or unconvertible data becomes a default Value, and the event is still delivered.
    if (auto d = o.if_contains("data")) content = Value::FromJson(*d).value_or(Value());
    int from = IntField(o, "from");
    Notify([&](RoomClientListener& l) { l.OnEvent(code, content, from); });
  }
}

}  // namespace rooms
