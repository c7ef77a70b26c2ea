/*
 * Runs the rooms: client messages change sessions, members, objects and properties, and the
 * replies go into an Outbox instead of straight to a connection. Receive limits the rate, Handle
 * picks the handler, and a handler that refuses answers with an error. Whatever takes up bytes is
 * checked against the ledger, booked through Book and given back when it goes. Time comes in as
 * Now, so seats and rooms that linger, sessions that never say hello, pending leaves and lobby
 * refreshes depend on Tick being called again and again.
 */
#include "platform/rooms/server/RoomManager.h"

#include "platform/rooms/protocol/SeatProof.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <boost/json.hpp>

#include "platform/engine/core/Debug.h"
#include "platform/net/SignedToken.h"
#include "platform/rooms/protocol/ClientCodec.h"
#include "platform/rooms/protocol/SeatProof.h"
#include "platform/rooms/server/LocalRoomDirectory.h"

namespace rooms {
namespace json = boost::json;

namespace {

// The longest a lobby list lags behind the rooms.
constexpr int kPublishMs = 200;

std::shared_ptr<const std::string> Frame(const json::object& o) {
  return std::make_shared<const std::string>(json::serialize(o));
}

// A relayed remote call or event up to its sender's actor. The arguments go
// on as the client wrote them: the codec has checked them.
std::string RelayHead(const ClientMessage& m) {
  // The text stops right after "from": and is not yet valid JSON. Relay adds the actor number and
  // the closing brace, so an event with code 5 and data [1] sent by actor 3 ends up as
  // {"t":"event","code":5,"data":[1],"from":3}.
  std::string text;
  if (m.op == ClientOp::Rpc) {
    text.reserve(64 + m.method.size() + m.relayed.size());
    text.append(R"({"t":"rpc","view":)").append(std::to_string(m.view));
    text.append(R"(,"m":)").append(json::serialize(json::string_view(m.method)));
    text.append(R"(,"args":)").append(m.relayed);
  } else {
    text.reserve(48 + m.relayed.size());
    text.append(R"({"t":"event","code":)").append(std::to_string(m.code));
    text.append(R"(,"data":)").append(m.relayed);
  }
  text.append(R"(,"from":)");
  return text;
}

json::object PlayerJson(const RoomMember& m) {
  json::object p;
  p["actor"] = m.actor;
  p["user"] = m.userId;
  p["nick"] = m.nick;
  p["props"] = MapToJson(m.properties);
  p["inactive"] = !m.active;
  return p;
}

json::object ObjectJson(const RoomObject& o) {
  json::object j;
  j["view"] = o.view;
  j["template"] = o.templateName;
  j["owner"] = o.owner;
  j["creator"] = o.creator;
  // The account, stamped here: a seat is given back by it, never by a nickname.
  j["creatorUser"] = o.creatorUser;
  j["data"] = ArrayToJson(o.data);
  return j;
}

// Accepts 1 to 128 bytes without ASCII control characters. Reading the bytes as unsigned lets
// those from 0x80 up through, so UTF-8 names pass; as signed values they would be negative and
// fail the test against 0x20.
bool ValidName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// Applies a property update; Null deletes. False when it would pass the cap.
bool ApplyProperties(ValueMap& target, const ValueMap& changes, std::size_t cap) {
  // Additions are counted before anything is written, so a refused update leaves the map
  // untouched. Overwriting a key adds nothing, and deletions in the same update do not free
  // places: with a cap of 3 and keys a, b, c, deleting a while adding d counts as 3 + 1 and is
  // refused.
  std::size_t added = 0;
  for (const auto& [k, v] : changes)
    if (!v.IsNull() && !target.count(k)) ++added;
  if (target.size() + added > cap) return false;
  for (const auto& [k, v] : changes) {
    if (v.IsNull()) target.erase(k);
    else target[k] = v;
  }
  return true;
}

}  // namespace

// The initialisers read options_ and not the moved-from parameter, so options_ has to be declared
// before rng_, ledger_ and roomDirectory_. The four fields of LedgerLimits are given by position
// and share one type, so a swapped pair would still compile.
RoomManager::RoomManager(RoomManagerOptions options)
    : options_(std::move(options)),
      rng_(options_.seed),
      ledger_(LedgerLimits{options_.limits.maxRoomsPerAccount, options_.limits.maxRoomBytes,
                           options_.limits.maxAccountBytes, options_.limits.maxTotalBytes}),
      roomDirectory_(options_.directory ? options_.directory : std::make_shared<LocalRoomDirectory>()) {}

// Moves the room's own byte count and the ledger together; changing only one would make later
// budget checks disagree with what the room holds. The sum is done signed because delta is
// negative when bytes are given back.
void RoomManager::Book(Room& room, const std::string& account, std::ptrdiff_t delta) {
  room.bytes = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(room.bytes) + delta);
  ledger_.Charge(account, delta);
}

// Gives back the object's charge only; the caller takes the object out of room.objects. The bytes
// go back to the account that spawned it, whoever owns it now. The size must still be what OnSpawn
// booked, so templateName and data must not change in between.
void RoomManager::DropObject(Room& room, const RoomObject& object) {
  Book(room, object.creatorUser, -static_cast<std::ptrdiff_t>(RoomLedger::ObjectBytes(object)));
}

// A new session starts with a full burst of tokens and waits in greeting_ for its hello. Its entry
// stays there after a hello or a disconnect; CloseSilent passes over it when it reaches the front.
void RoomManager::Connect(std::uint64_t session, const Now& now) {
  Session s;
  s.id = session;
  s.tokens = options_.limits.messageBurst;
  s.refillMs = now.ms;
  sessions_[session] = std::move(s);
  greeting_.emplace_back(now.ms, session);
}

void RoomManager::CloseSilent(const Now& now, Outbox& out) {
  // Connections arrive in time order, so the oldest waiting are in front.
  while (!greeting_.empty() && now.ms - greeting_.front().first >= options_.limits.helloTimeoutMs) {
    auto id = greeting_.front().second;
    greeting_.pop_front();
    auto it = sessions_.find(id);
    if (it == sessions_.end() || it->second.authenticated) continue;
    SendError(out, id, 0, "hello", "hello_timeout", "no hello in time");
    // A null frame with the flag set asks for the connection to be closed. It goes in after the
    // error, so the reason is queued first.
    out.push_back({id, nullptr, true});
  }
}

void RoomManager::Send(Outbox& out, std::uint64_t session, std::shared_ptr<const std::string> frame) {
  ++stats_.messagesOut;
  out.push_back({session, std::move(frame), false});
}

void RoomManager::SendError(Outbox& out, std::uint64_t session, std::int64_t rid, std::string_view op,
                            std::string_view code, std::string_view message) {
  ++stats_.errors;
  json::object o;
  o["t"] = "error";
  if (rid) o["rid"] = rid;
  if (!op.empty()) o["op"] = op;
  o["code"] = code;
  o["message"] = message;
  Send(out, session, Frame(o));
}

// One serialized frame is shared by all recipients, so the text is built once however many members
// there are. Inactive members are skipped: they have no session to send to.
void RoomManager::Broadcast(Room& room, const std::shared_ptr<const std::string>& frame, Outbox& out, int except) {
  for (const auto& [actor, m] : room.members) {
    if (m.active && actor != except) Send(out, m.session, frame);
  }
}

void RoomManager::SendToActor(Room& room, int actor, const std::shared_ptr<const std::string>& frame, Outbox& out) {
  auto* m = room.Member(actor);
  if (m && m->active) Send(out, m->session, frame);
}

void RoomManager::MarkListed(const Room& room) { listDirty_.insert(room.name); }

// A session keeps its room's name and not a pointer, so a room deleted meanwhile is simply not
// found and the caller gets null.
Room* RoomManager::CurrentRoom(Session& s) {
  if (s.room.empty()) return nullptr;
  auto it = rooms_.find(s.room);
  return it == rooms_.end() ? nullptr : it->second.get();
}

// Token bucket: one message costs one token, and time refills it up to messageBurst. With a burst
// of 20 and 10 messages per second, a session holding 3 tokens has 8 after 500 ms. Fractions are
// kept, and a clock that has not advanced adds nothing.
bool RoomManager::AllowRate(Session& s, const Now& now) {
  const auto& limits = options_.limits;
  double elapsed = static_cast<double>(now.ms - s.refillMs) / 1000.0;
  if (elapsed > 0) {
    s.tokens = std::min(limits.messageBurst, s.tokens + elapsed * limits.messagesPerSecond);
    s.refillMs = now.ms;
  }
  if (s.tokens >= 1.0) {
    s.tokens -= 1.0;
    return true;
  }
  return false;
}

// Depends only on the frame and options_ and changes no manager state, so it can be done ahead of
// Receive. A binary or oversized frame is not decoded; it is refused later, after it has paid its
// token. For calls and events the relay text is prepared here too.
Incoming RoomManager::Read(std::string_view frame, bool binary) const {
  Incoming in;
  in.binary = binary;
  in.tooLarge = frame.size() > options_.limits.maxMessageBytes;
  if (!binary && !in.tooLarge) in.decoded = ClientCodec::Decode(frame);
  if (in.decoded.ok && (in.decoded.message.op == ClientOp::Rpc || in.decoded.message.op == ClientOp::Event)) {
    in.relayFrame = std::make_shared<std::string>(RelayHead(in.decoded.message));
  }
  return in;
}

void RoomManager::Receive(std::uint64_t session, std::string_view frame, bool binary, const Now& now, Outbox& out) {
  Receive(session, Read(frame, binary), now, out);
}

void RoomManager::Receive(std::uint64_t session, Incoming&& in, const Now& now, Outbox& out) {
  auto it = sessions_.find(session);
  if (it == sessions_.end()) return;
  Session& s = it->second;
  ++stats_.messagesIn;
  if (!AllowRate(s, now)) {
    ++stats_.rateLimited;
    // One error per dropped burst is enough; a peer that keeps flooding is cut.
    if (s.dropped++ % 64 == 0) SendError(out, session, 0, "", "rate_limited", "too many messages");
    // The first, 65th and 129th dropped messages get an error. The counter has already gone up at
    // this point, so with a burst of 20 the close is queued at drop 201; testing for equality
    // keeps it from being queued again for each further message.
    if (s.dropped == 10 * static_cast<std::uint64_t>(options_.limits.messageBurst) + 1) {
      engine::Debug::LogWarning("rooms closing flooding session=" + std::to_string(session));
      out.push_back({session, nullptr, true});
    }
    return;
  }
  if (in.binary) {
    SendError(out, session, 0, "", "bad_message", "binary frames are not used");
    return;
  }
  if (in.tooLarge) {
    SendError(out, session, 0, "", "too_large", "message too large");
    return;
  }
  const DecodeResult& decoded = in.decoded;
  if (!decoded.ok) {
    SendError(out, session, decoded.rid, decoded.opName, decoded.errorCode, decoded.errorText);
    return;
  }
  Handle(s, decoded.message, std::move(in.relayFrame), now, out);
}

void RoomManager::Handle(Session& s, const ClientMessage& m, std::shared_ptr<std::string> relayFrame, const Now& now,
                         Outbox& out) {
  const char* op = ClientCodec::OpName(m.op);
  if (m.op == ClientOp::Ping) {
    json::object o;
    o["t"] = "pong";
    o["id"] = m.pingId;
    Send(out, s.id, Frame(o));
    return;
  }
  if (m.op == ClientOp::Hello) return OnHello(s, m, now, out);
  if (!s.authenticated) return SendError(out, s.id, m.rid, op, "not_authenticated", "say hello with a ticket first");

  // The first switch holds what works outside a room; what falls through to the second needs one.
  // A new op that acts on a room belongs below the CurrentRoom check, where the handlers get a
  // valid Room.
  switch (m.op) {
    case ClientOp::Nick: return OnNick(s, m, out);
    case ClientOp::LobbyJoin: return OnLobbyJoin(s, m, now, out);
    case ClientOp::LobbyLeave: {
      lobby_.erase(s.id);
      s.inLobby = false;
      json::object o;
      o["t"] = "lobby.left";
      Send(out, s.id, Frame(o));
      return;
    }
    case ClientOp::Create: return OnCreate(s, m, now, out);
    case ClientOp::Join:
    case ClientOp::Rejoin: return OnJoin(s, m, now, out);
    case ClientOp::JoinRandom: return OnJoinRandom(s, m, now, out);
    case ClientOp::Leave: return OnLeave(s, m, now, out);
    default: break;
  }
  Room* room = CurrentRoom(s);
  if (!room) return SendError(out, s.id, m.rid, op, "not_in_room", "join a room first");
  ++room->messages;
  switch (m.op) {
    case ClientOp::Props: return OnProps(s, *room, m, out);
    case ClientOp::RoomState: return OnRoomState(s, *room, m, out);
    case ClientOp::Spawn: return OnSpawn(s, *room, m, out);
    case ClientOp::Destroy: return OnDestroy(s, *room, m, out);
    case ClientOp::Own: return OnOwn(s, *room, m, out);
    case ClientOp::Rpc: return OnRpc(s, *room, m, std::move(relayFrame), out);
    case ClientOp::Event: return OnEvent(s, *room, m, std::move(relayFrame), out);
    default: break;
  }
}

void RoomManager::OnHello(Session& s, const ClientMessage& m, const Now& now, Outbox& out) {
  if (s.authenticated) return SendError(out, s.id, m.rid, "hello", "bad_message", "already authenticated");
  if (m.version != kProtocolVersion) {
    SendError(out, s.id, m.rid, "hello", "bad_version", "protocol version " + std::to_string(kProtocolVersion) + " expected");
    out.push_back({s.id, nullptr, true});
    return;
  }
  // The payload must be a JSON object with a text sub of 1 to 128 bytes and an integer exp later
  // than now, in Unix seconds. user and name are filled only when all of that holds, and a failure
  // at any of these steps gets the same bad_ticket answer.
  auto payload = net::SignedToken::Verify(m.ticket, options_.ticketSecret);
  std::string user, name;
  bool valid = false;
  if (payload) {
    json::error_code ec;
    auto v = json::parse(*payload, ec);
    if (!ec && v.is_object()) {
      const auto& o = v.get_object();
      auto sub = o.if_contains("sub");
      auto exp = o.if_contains("exp");
      auto nm = o.if_contains("name");
      if (sub && sub->is_string() && !sub->get_string().empty() && sub->get_string().size() <= 128 && exp &&
          (exp->is_int64() || exp->is_uint64())) {
        // An unsigned expiry too large for int64 turns negative in the cast and so counts as
        // expired.
        std::int64_t expiry = exp->is_int64() ? exp->get_int64() : static_cast<std::int64_t>(exp->get_uint64());
        if (expiry > now.unixSeconds) {
          valid = true;
          user = std::string(sub->get_string());
          if (nm && nm->is_string()) name = std::string(std::string_view(nm->get_string()).substr(0, 64));
        }
      }
    }
  }
  if (!valid) {
    SendError(out, s.id, m.rid, "hello", "bad_ticket", "ticket refused");
    out.push_back({s.id, nullptr, true});
    return;
  }
  s.authenticated = true;
  s.userId = user;
  // The account's display name is the nickname; only a ticket without one
  // lets the client choose.
  s.ticketName = name;
  s.nick = !name.empty() ? name : m.nick;
  json::object o;
  o["t"] = "welcome";
  o["v"] = kProtocolVersion;
  o["user"] = s.userId;
  o["nick"] = s.nick;
  Send(out, s.id, Frame(o));
}

void RoomManager::OnNick(Session& s, const ClientMessage& m, Outbox& out) {
  if (!s.ticketName.empty() && m.nick != s.ticketName)
    return SendError(out, s.id, m.rid, "nick", "not_allowed",
                     "the nickname is the account's display name; change it there and connect again");
  // Outside a room the change gets no reply; the name is kept in the session and Enter copies it
  // to the member.
  s.nick = m.nick;
  Room* room = CurrentRoom(s);
  if (!room) return;
  if (auto* member = room->Member(s.actor)) member->nick = m.nick;
  json::object o;
  o["t"] = "nick";
  o["actor"] = s.actor;
  o["nick"] = m.nick;
  Broadcast(*room, Frame(o), out);
}

void RoomManager::OnLobbyJoin(Session& s, const ClientMessage& m, const Now& now, Outbox& out) {
  const auto& limits = options_.limits;
  if (m.filter.size() > limits.maxFilterProperties)
    return SendError(out, s.id, m.rid, "lobby.join", "bad_message", "too many filter properties");
  // Joining again while in the lobby changes the filter.
  s.inLobby = true;
  lobby_.insert(s.id);
  if (!s.lobbyFilter) s.lobbyFilter = std::make_unique<LobbyFilter>();
  s.lobbyFilter->properties = m.filter;
  s.lobbyFilter->maxPlayers = m.filterMaxPlayers;
  s.lobbyFilter->limit = m.listLimit > 0 ? std::min<std::size_t>(m.listLimit, limits.maxListRooms) : limits.maxListRooms;
  json::object joined;
  joined["t"] = "lobby.joined";
  Send(out, s.id, Frame(joined));
  MaybePublish(now);
  SendList(s, out);
}

// nextPublishMs_ moves only when publishing produced a new version, so a call without changes does
// not hold back the next real one. With lobbyRefreshMs at 1000 the wait is 200 ms, with 100 it is
// 100 ms.
void RoomManager::MaybePublish(const Now& now) {
  if (now.ms < nextPublishMs_) return;
  std::uint64_t before = directory_.Current()->Version();
  directory_.Publish();
  if (directory_.Current()->Version() != before)
    nextPublishMs_ = now.ms + std::min(options_.limits.lobbyRefreshMs, kPublishMs);
}

// Queues a query in place of a finished frame. It carries its own copy of the filter and the
// snapshot current now, so the list can be built after the session has changed. Send is bypassed,
// so the message is counted here, and the growing stamp gives the order of the queries.
void RoomManager::SendList(Session& s, Outbox& out) {
  auto query = std::make_shared<LobbyQuery>();
  query->snapshot = directory_.Current();
  if (s.lobbyFilter) query->filter = *s.lobbyFilter;
  query->maxBytes = options_.limits.maxListBytes;
  query->stamp = ++listStamp_;
  ++stats_.messagesOut;
  Delivery d;
  d.session = s.id;
  d.list = std::move(query);
  out.push_back(std::move(d));
}

void RoomManager::RefreshLobby(const Now& now, Outbox& out) {
  // Changed rooms go into the directory once per tick; lobby members get a
  // fresh list at most once per refresh period.
  ExchangeWithDirectory(now);
  for (const auto& name : listDirty_) {
    auto it = rooms_.find(name);
    // A dirty name no longer in rooms_ belongs to a deleted room: DeleteRoom marks the name, and
    // here it leaves the lobby directory.
    if (it == rooms_.end()) directory_.Remove(name);
    else directory_.Update(*it->second, it->second->order);
  }
  listDirty_.clear();
  // With nobody in the lobby the next join publishes.
  if (lobby_.empty()) return;
  MaybePublish(now);
  std::uint64_t version = directory_.Current()->Version();
  // When it is too early, refreshedVersion_ stays as it was, so the change is not lost: the first
  // tick from nextRefreshMs_ on still sees a different version and sends it.
  if (version == refreshedVersion_ || now.ms < nextRefreshMs_) return;
  refreshedVersion_ = version;
  nextRefreshMs_ = now.ms + options_.limits.lobbyRefreshMs;
  for (auto id : lobby_) {
    auto it = sessions_.find(id);
    if (it != sessions_.end()) SendList(it->second, out);
  }
}

// Only keys listed in lobbyProperties are measured, by the length of their JSON text. A Null
// deletes and takes no space in a list. OnCreate runs this on the first properties and OnProps on
// updates to the room's, so both ways in meet the same limit.
std::string_view RoomManager::CheckLobbyValues(const RoomOptions& options, const ValueMap& values) const {
  for (const auto& [k, v] : values) {
    if (v.IsNull()) continue;
    if (std::find(options.lobbyProperties.begin(), options.lobbyProperties.end(), k) == options.lobbyProperties.end())
      continue;
    if (json::serialize(v.ToJson()).size() > options_.limits.maxLobbyValueBytes) return "limit_lobby_value";
  }
  return "";
}

// Takes ten hex digits from the low 40 bits of one draw, lowest digit first: a draw of 0xab gives
// room-ba00000000. It draws again while the name is in use in rooms_.
std::string RoomManager::NewRoomName() {
  static constexpr char kHex[] = "0123456789abcdef";
  for (;;) {
    std::uint64_t r = rng_();
    std::string name = "room-";
    for (int i = 0; i < 10; ++i) name.push_back(kHex[(r >> (i * 4)) & 15]);
    if (!rooms_.count(name)) return name;
  }
}

// The refusals come before the Room is made, so a failed create leaves no room and no charge
// behind. A new check that can fail belongs above that point.
void RoomManager::OnCreate(Session& s, const ClientMessage& m, const Now& now, Outbox& out) {
  const auto& limits = options_.limits;
  if (!s.room.empty()) return SendError(out, s.id, m.rid, "create", "already_in_room", "leave the current room first");
  if (!PlaceHere(s, m, out)) return;
  if (rooms_.size() >= limits.maxRooms) return SendError(out, s.id, m.rid, "create", "limit_rooms", "server is full");
  RoomOptions options = m.options;
  if (options.maxPlayers == 0) options.maxPlayers = limits.maxPlayersPerRoom;
  if (options.maxPlayers > limits.maxPlayersPerRoom)
    return SendError(out, s.id, m.rid, "create", "bad_options", "too many players for a room");
  if (options.customProperties.size() > limits.maxPropertiesPerMap)
    return SendError(out, s.id, m.rid, "create", "bad_options", "too many properties");
  if (options.lobbyProperties.size() > limits.maxLobbyProperties)
    return SendError(out, s.id, m.rid, "create", "bad_options", "too many lobby properties");
  for (const auto& key : options.lobbyProperties)
    if (key.empty() || key.size() > 64) return SendError(out, s.id, m.rid, "create", "bad_options", "bad lobby property name");
  if (options.masterKeys.size() > limits.maxMasterKeys)
    return SendError(out, s.id, m.rid, "create", "bad_options", "too many master-only keys");
  // find gives npos when there is no star, which is never below size - 1. "hp*" has it at 2, not
  // below 2, and passes; "h*p" has it at 1 and is refused. The test for an empty key comes first,
  // so size - 1 cannot wrap.
  for (const auto& key : options.masterKeys)
    if (key.empty() || key.size() > 64 || key.find('*') < key.size() - 1)
      return SendError(out, s.id, m.rid, "create", "bad_options", "bad master-only key (1 to 64 bytes, '*' only last)");
  if (auto code = CheckLobbyValues(options, options.customProperties); !code.empty())
    return SendError(out, s.id, m.rid, "create", code, "a lobby-visible value is too large");
  options.playerTtlMs = std::min(options.playerTtlMs, limits.maxPlayerTtlMs);
  options.emptyRoomTtlMs = std::min(options.emptyRoomTtlMs, limits.maxEmptyRoomTtlMs);
  options.returnTtlMs = std::min(options.returnTtlMs, limits.maxPlayerTtlMs);
  std::string name = m.roomName;
  if (name.empty()) {
    name = NewRoomName();
  } else if (!ValidName(name)) {
    return SendError(out, s.id, m.rid, "create", "bad_options", "bad room name");
  } else if (rooms_.count(name)) {
    return SendError(out, s.id, m.rid, "create", "name_taken", "a room with that name exists");
  }
  // Rooms linger after their members leave: each counts against its maker.
  if (auto code = ledger_.CheckRoom(s.userId); !code.empty())
    return SendError(out, s.id, m.rid, "create", code, "too many rooms made by this account");
  auto bytes = static_cast<std::ptrdiff_t>(RoomLedger::MapBytes(options.customProperties));
  if (auto code = ledger_.Check(s.userId, 0, bytes); !code.empty())
    return SendError(out, s.id, m.rid, "create", code, "room properties over their budget");
  // Last: a name claimed across the nodes is used at once.
  if (!ReserveName(s, m, name, out)) return;
  auto room = std::make_unique<Room>();
  room->name = name;
  room->order = ++listOrder_;
  room->maker = s.userId;
  room->options = std::move(options);
  // The room itself stays where it is when the pointer moves into rooms_, so ref is good
  // afterwards, while room is null from then on.
  Room& ref = *room;
  rooms_[name] = std::move(room);
  ledger_.AddRoom(ref.maker);
  Book(ref, ref.maker, bytes);
  ++stats_.roomsCreated;
  Enter(s, ref, now, true, m.rid, out);
}

void RoomManager::OnJoin(Session& s, const ClientMessage& m, const Now& now, Outbox& out) {
  const char* op = ClientCodec::OpName(m.op);
  if (!s.room.empty()) return SendError(out, s.id, m.rid, op, "already_in_room", "leave the current room first");
  auto it = rooms_.find(m.roomName);
  if (it == rooms_.end()) {
    if (RedirectJoin(s, m, m.roomName, out)) return;
    return SendError(out, s.id, m.rid, op, "room_not_found", "no such room");
  }
  Room& room = *it->second;
  // A returning user still has a seat in members, active or not, and needs neither an open room
  // nor a free place. A readmitted one has lost the seat: it may enter a closed room but still
  // needs a free place.
  bool returning = false;
  for (const auto& [a, member] : room.members)
    if (member.userId == s.userId) returning = true;
  // A member cut off a while ago comes back to its closed room, within the room's return time.
  auto former = room.formerMembers.find(s.userId);
  // With a returnTtl of 60000 ms and a seat removed at 1000, 60999 is in time and 61000 is not.
  const bool readmitted = former != room.formerMembers.end() && now.ms - former->second < room.options.returnTtlMs;
  // A rejoin only takes a place back; once the times to live are over it is refused.
  if (m.op == ClientOp::Rejoin && !returning && !readmitted)
    return SendError(out, s.id, m.rid, op, "not_member", "no seat to come back to");
  if (!returning) {
    if (!room.options.isOpen && !readmitted) return SendError(out, s.id, m.rid, op, "room_closed", "room is closed");
    if (static_cast<int>(room.members.size()) >= room.options.maxPlayers)
      return SendError(out, s.id, m.rid, op, "room_full", "room is full");
  }
  Enter(s, room, now, false, m.rid, out);
}

void RoomManager::OnJoinRandom(Session& s, const ClientMessage& m, const Now& now, Outbox& out) {
  if (!s.room.empty()) return SendError(out, s.id, m.rid, "joinRandom", "already_in_room", "leave the current room first");
  std::vector<Room*> candidates;
  for (auto& [name, room] : rooms_) {
    const auto& o = room->options;
    if (!o.isOpen || !o.isVisible || static_cast<int>(room->members.size()) >= o.maxPlayers) continue;
    if (m.filterMaxPlayers && o.maxPlayers != m.filterMaxPlayers) continue;
    // Each filter property has to be there and equal: a missing one rules the room out, and an
    // empty filter fits any room that got this far.
    bool match = true;
    for (const auto& [k, v] : m.filter) {
      auto p = o.customProperties.find(k);
      if (p == o.customProperties.end() || p->second != v) {
        match = false;
        break;
      }
    }
    if (match) candidates.push_back(room.get());
  }
  if (candidates.empty()) {
    // Rooms here go first; then another node's, joined there.
    if (auto remote = RemoteRandomMatch(m); remote && RedirectJoin(s, m, remote->name, out)) return;
    return SendError(out, s.id, m.rid, "joinRandom", "no_match", "no open room matches");
  }
  // Sorted first so the seeded draw does not depend on hash order.
  std::sort(candidates.begin(), candidates.end(), [](Room* a, Room* b) { return a->name < b->name; });
  Room* pick = candidates[rng_() % candidates.size()];
  Enter(s, *pick, now, false, m.rid, out);
}

// The common end of create, join and random join; the callers have already checked that the user
// may come in. It finds or makes the seat, settles the master, sends the full room state to the
// newcomer and only the change to the others.
void RoomManager::Enter(Session& s, Room& room, const Now& now, bool created, std::int64_t rid, Outbox& out) {
  if (s.inLobby) {
    lobby_.erase(s.id);
    s.inLobby = false;
  }
  RoomMember* member = nullptr;
  for (auto& [a, mm] : room.members)
    if (mm.userId == s.userId) member = &mm;
  bool rejoined = member != nullptr;
  if (member) {
    if (member->active && member->session != s.id) {
      // The same user on a new connection replaces the old one, which may not
      // have noticed yet that it is gone.
      auto old = sessions_.find(member->session);
      if (old != sessions_.end()) {
        // Clearing the old session's room and actor lets that connection live on outside the room.
        // Its later Disconnect then finds no room and leaves the new seat alone.
        old->second.room.clear();
        old->second.actor = 0;
        json::object o;
        o["t"] = "left";
        o["cause"] = "replaced";
        Send(out, old->first, Frame(o));
      }
    }
    member->active = true;
    member->session = s.id;
    member->nick = s.nick;
    ++stats_.rejoins;
  } else {
    RoomMember fresh;
    // Each new seat takes the next number, even after others have left. View ids are built from
    // it, so a reused number could clash with objects a leaver left behind.
    fresh.actor = room.nextActor++;
    fresh.userId = s.userId;
    fresh.nick = s.nick;
    fresh.session = s.id;
    member = &room.members.emplace(fresh.actor, std::move(fresh)).first->second;
  }
  room.formerMembers.erase(s.userId);
  // The room's name may stay in leaveTimed_ with nothing pending; FlushLeaves drops it at the next
  // tick.
  room.pendingLeaves.erase(s.userId);  // back in time: it has not left
  s.room = room.name;
  s.actor = member->actor;
  // Worked out afresh from the members: a room needs the timer as long as one seat is inactive.
  // Erasing first also ends the countdown of a room that was empty until now.
  timed_.erase(room.name);
  for (const auto& [a, mm] : room.members)
    if (!mm.active) timed_.insert(room.name);
  bool masterChanged = false;
  // Nobody active holds the role when the room is new or its members all went inactive, so the one
  // entering takes it. The newcomer reads this in its joined message; the others get a separate
  // master message.
  if (room.master == 0 || !room.IsActive(room.master)) {
    room.master = member->actor;
    masterChanged = true;
  }

  json::object info;
  info["name"] = room.name;
  info["max"] = room.options.maxPlayers;
  info["open"] = room.options.isOpen;
  info["visible"] = room.options.isVisible;
  info["playerTtl"] = room.options.playerTtlMs;
  info["emptyTtl"] = room.options.emptyRoomTtlMs;
  if (room.options.returnTtlMs) info["returnTtl"] = room.options.returnTtlMs;
  info["keepObjects"] = room.options.keepObjectsOfLeaver;
  info["props"] = MapToJson(room.options.customProperties);
  json::array lobbyProps;
  for (const auto& k : room.options.lobbyProperties) lobbyProps.push_back(json::string(k));
  info["lobbyProps"] = std::move(lobbyProps);
  if (!room.options.masterKeys.empty()) {
    json::array masterKeys;
    for (const auto& k : room.options.masterKeys) masterKeys.push_back(json::string(k));
    info["masterKeys"] = std::move(masterKeys);
  }
  info["master"] = room.master;
  json::array players;
  for (const auto& [a, mm] : room.members) players.push_back(PlayerJson(mm));
  json::array objects;
  for (const auto& obj : room.objects) objects.push_back(ObjectJson(obj));
  json::object joined;
  joined["t"] = "joined";
  if (rid) joined["rid"] = rid;
  joined["created"] = created;
  joined["rejoined"] = rejoined;
  joined["actor"] = member->actor;
  joined["room"] = std::move(info);
  joined["players"] = std::move(players);
  joined["objects"] = std::move(objects);
  // The member's proof, for the backend, that it sits at this room.
  if (!options_.ticketSecret.empty()) {
    joined["seatProof"] = SeatProof::Issue(
        {room.name, s.userId, room.options.maxPlayers, now.unixSeconds + options_.limits.seatProofSeconds}, options_.ticketSecret);
  }
  Send(out, s.id, Frame(joined));

  json::object entered;
  entered["t"] = "player.entered";
  entered["player"] = PlayerJson(*member);
  entered["rejoined"] = rejoined;
  Broadcast(room, Frame(entered), out, member->actor);
  if (masterChanged) {
    json::object o;
    o["t"] = "master";
    o["actor"] = room.master;
    Broadcast(room, Frame(o), out, member->actor);
  }
  MarkListed(room);
}

void RoomManager::OnLeave(Session& s, const ClientMessage& m, const Now& now, Outbox& out) {
  Room* room = CurrentRoom(s);
  if (!room) return SendError(out, s.id, m.rid, "leave", "not_in_room", "not in a room");
  // The actor number is saved before the session forgets it. The leaver gets its own left message
  // because the broadcast in RemoveMember no longer reaches it, and RemoveMember comes last
  // because it can delete the room.
  int actor = s.actor;
  s.room.clear();
  s.actor = 0;
  json::object o;
  o["t"] = "left";
  if (m.rid) o["rid"] = m.rid;
  o["cause"] = "request";
  Send(out, s.id, Frame(o));
  RemoveMember(*room, actor, now, out, false);
}

// Takes a seat away for good and may delete the room through CloseIfEmpty, so callers must not use
// the Room afterwards without looking it up again. With mayReturn the user is remembered for a
// later readmission; OnLeave passes false.
void RoomManager::RemoveMember(Room& room, int actor, const Now& now, Outbox& out, bool mayReturn) {
  auto* leaving = room.Member(actor);
  if (!leaving) return;
  if (mayReturn && room.options.returnTtlMs > 0) {
    // Bounded: the oldest departures are forgotten first.
    if (room.formerMembers.size() >= Room::kMaxFormerMembers) {
      auto oldest = room.formerMembers.begin();
      for (auto it = room.formerMembers.begin(); it != room.formerMembers.end(); ++it)
        if (it->second < oldest->second) oldest = it;
      room.formerMembers.erase(oldest);
    }
    room.formerMembers[leaving->userId] = now.ms;
  }
  // The time passed is when the connection was lost: now for a member still active,
  // inactiveSinceMs for one whose seat ran out, and -1 for a leave that is final. This and the
  // booking must come before members.erase, which destroys what leaving points to.
  NoteLeave(room, leaving->userId, mayReturn ? (leaving->active ? now.ms : leaving->inactiveSinceMs) : -1, now);
  Book(room, leaving->userId, -static_cast<std::ptrdiff_t>(RoomLedger::MapBytes(leaving->properties)));
  room.members.erase(actor);
  // Kept objects get owner 0, which is no actor, and stay charged to their creator. Otherwise the
  // charges are given back before erase_if, and the views are noted so that the others are told
  // once the objects are gone.
  if (room.options.keepObjectsOfLeaver) {
    for (auto& o : room.objects)
      if (o.owner == actor) o.owner = 0;
  } else {
    std::vector<int> gone;
    for (const auto& o : room.objects) {
      if (o.owner != actor) continue;
      gone.push_back(o.view);
      DropObject(room, o);
    }
    std::erase_if(room.objects, [actor](const RoomObject& o) { return o.owner == actor; });
    for (int view : gone) {
      json::object d;
      d["t"] = "destroyed";
      d["view"] = view;
      d["by"] = 0;
      Broadcast(room, Frame(d), out);
    }
  }
  json::object left;
  left["t"] = "player.left";
  left["actor"] = actor;
  Broadcast(room, Frame(left), out);
  if (room.master == actor) ChooseMaster(room, out);
  MarkListed(room);
  CloseIfEmpty(room, now);
}

// Keeps the seat, its properties and its objects while the connection is gone. timed_ gets the
// room so that Tick can end the seat after playerTtlMs. active goes false before the broadcast and
// the choice of master, so both pass this member over.
void RoomManager::MakeInactive(Room& room, int actor, const Now& now, Outbox& out) {
  auto* m = room.Member(actor);
  if (!m || !m->active) return;
  m->active = false;
  m->session = 0;
  m->inactiveSinceMs = now.ms;
  timed_.insert(room.name);
  json::object o;
  o["t"] = "player.inactive";
  o["actor"] = actor;
  Broadcast(room, Frame(o), out);
  if (room.master == actor) ChooseMaster(room, out);
}

// Picks the first active member in the order of members; when that is already the master nothing
// is sent.
void RoomManager::ChooseMaster(Room& room, Outbox& out) {
  int next = 0;
  for (const auto& [a, m] : room.members) {
    if (m.active) {
      next = a;
      break;
    }
  }
  if (next == room.master) return;
  room.master = next;
  if (next == 0) return;  // nobody active: the next one to come back becomes master
  json::object o;
  o["t"] = "master";
  o["actor"] = next;
  Broadcast(room, Frame(o), out);
}

std::string RoomManager::MatchOf(const Room& room) {
  // Only a match id the master alone writes: no other member may point a
  // leaver's forfeit at another match.
  if (!room.options.IsMasterKey("matchId")) return {};
  auto it = room.options.customProperties.find("matchId");
  if (it == room.options.customProperties.end() || it->second.type() != Value::Type::Text) return {};
  const std::string& match = it->second.AsText();
  if (match.empty() || match.size() > 64) return {};
  // The cast is needed because isalnum is undefined for negative char values.
  for (char c : match)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '-') return {};
  return match;
}

// Decides when a leave is reported: at once when it is final or the room has no return time, else
// when the chance to return is over. cutAtMs + maxLeaveWaitMs caps the wait. With a returnTtl of
// 60000, a cap of 90000, a cut at 1000 and the seat removed at 51000, due is min(111000, 91000) =
// 91000.
void RoomManager::NoteLeave(Room& room, const std::string& account, std::int64_t cutAtMs, const Now& now) {
  const std::string match = MatchOf(room);
  if (match.empty()) return;
  // An earlier pending leave is replaced, so an account has at most one waiting per room.
  room.pendingLeaves.erase(account);
  if (cutAtMs < 0 || room.options.returnTtlMs <= 0) {
    leaves_.push_back({room.name, match, account});
    return;
  }
  const std::int64_t due = std::min<std::int64_t>(now.ms + room.options.returnTtlMs,
                                                  cutAtMs + options_.limits.maxLeaveWaitMs);
  if (due <= now.ms) {
    leaves_.push_back({room.name, match, account});
    return;
  }
  // Bounded like the former members: past it the soonest due goes now.
  if (room.pendingLeaves.size() >= Room::kMaxFormerMembers) {
    auto soonest = room.pendingLeaves.begin();
    for (auto it = room.pendingLeaves.begin(); it != room.pendingLeaves.end(); ++it)
      if (it->second.dueMs < soonest->second.dueMs) soonest = it;
    leaves_.push_back({room.name, soonest->second.match, soonest->first});
    room.pendingLeaves.erase(soonest);
  }
  room.pendingLeaves[account] = {match, due};
  leaveTimed_.insert(room.name);
}

// Turns due leaves into notices. With force the time is not looked at, which is why DeleteRoom can
// pass an empty Now. The room stays in leaveTimed_ as long as something is pending.
void RoomManager::FlushLeaves(Room& room, const Now& now, bool force) {
  for (auto it = room.pendingLeaves.begin(); it != room.pendingLeaves.end();) {
    if (!force && it->second.dueMs > now.ms) {
      ++it;
      continue;
    }
    leaves_.push_back({room.name, it->second.match, it->first});
    it = room.pendingLeaves.erase(it);
  }
  if (room.pendingLeaves.empty()) leaveTimed_.erase(room.name);
}

// Hands the notices over and leaves the list empty, so each one is taken once.
std::vector<LeaveNotice> RoomManager::TakeLeaves() { return std::exchange(leaves_, {}); }

// An empty room without a time to live is deleted here, which ends the reference the caller holds.
// Otherwise emptySinceMs starts the countdown that Tick finishes.
void RoomManager::CloseIfEmpty(Room& room, const Now& now) {
  if (!room.members.empty()) return;
  if (room.options.emptyRoomTtlMs <= 0) {
    DeleteRoom(room.name);
    return;
  }
  room.emptySinceMs = now.ms;
  timed_.insert(room.name);
}

// Gives back the charges while the room still exists to be measured: objects to their creators,
// member properties to the members, room properties to the maker. An unknown name skips this but
// is still cleared from the timers and from roomDirectory_.
void RoomManager::DeleteRoom(const std::string& name) {
  auto it = rooms_.find(name);
  if (it != rooms_.end()) {
    Room& room = *it->second;
    for (const auto& o : room.objects) DropObject(room, o);
    for (const auto& [a, m] : room.members)
      Book(room, m.userId, -static_cast<std::ptrdiff_t>(RoomLedger::MapBytes(m.properties)));
    Book(room, room.maker, -static_cast<std::ptrdiff_t>(RoomLedger::MapBytes(room.options.customProperties)));
    ledger_.RemoveRoom(room.maker);
    // Nobody comes back to a room that is gone.
    FlushLeaves(room, Now{}, true);
  }
  timed_.erase(name);
  leaveTimed_.erase(name);
  listDirty_.insert(name);
  roomDirectory_->Remove(name);
  rooms_.erase(name);  // name may be the room's own: last
}

void RoomManager::Disconnect(std::uint64_t session, const Now& now, Outbox& out) {
  auto it = sessions_.find(session);
  if (it == sessions_.end()) return;
  Session s = std::move(it->second);
  sessions_.erase(it);
  lobby_.erase(session);
  auto rit = s.room.empty() ? rooms_.end() : rooms_.find(s.room);
  if (rit == rooms_.end()) return;
  Room& room = *rit->second;
  auto* member = room.Member(s.actor);
  // The seat may meanwhile belong to a newer connection of the same user; then this disconnect
  // must not touch it.
  if (!member || member->session != session) return;
  if (room.options.playerTtlMs > 0) {
    MakeInactive(room, s.actor, now, out);
  } else {
    RemoveMember(room, s.actor, now, out);
  }
}

void RoomManager::Tick(const Now& now, Outbox& out) {
  CloseSilent(now, out);
  // Both loops in Tick run over copies of the names, because FlushLeaves and DeleteRoom erase from
  // these sets on the way.
  for (const std::string& name : std::vector<std::string>(leaveTimed_.begin(), leaveTimed_.end())) {
    auto it = rooms_.find(name);
    if (it == rooms_.end()) leaveTimed_.erase(name);
    else FlushLeaves(*it->second, now, false);
  }
  std::vector<std::string> names(timed_.begin(), timed_.end());
  for (const auto& name : names) {
    auto it = rooms_.find(name);
    if (it == rooms_.end()) {
      timed_.erase(name);
      continue;
    }
    Room& room = *it->second;
    if (room.members.empty()) {
      if (now.ms - room.emptySinceMs >= room.options.emptyRoomTtlMs) DeleteRoom(name);
      continue;
    }
    // Expired actors are collected first because RemoveMember erases from members, which this loop
    // is walking.
    std::vector<int> expired;
    bool pending = false;
    for (const auto& [a, m] : room.members) {
      if (m.active) continue;
      if (now.ms - m.inactiveSinceMs >= room.options.playerTtlMs) expired.push_back(a);
      else pending = true;
    }
    // This has to come before the removals: when the last member goes, CloseIfEmpty may put the
    // room back into timed_ for its empty time, and erasing afterwards would leave the empty room
    // standing.
    if (!pending) timed_.erase(name);
    for (int a : expired) {
      // Removing the last member can delete the room, so the name is looked up before each
      // removal; after a deletion the reference room is no longer valid.
      if (rooms_.count(name)) RemoveMember(room, a, now, out);
    }
  }
  RefreshLobby(now, out);
}

// Actor 0 means the room's own properties, charged to its maker whoever writes them. Any other
// number must be the sender's own, and the charge goes to that member.
void RoomManager::OnProps(Session& s, Room& room, const ClientMessage& m, Outbox& out) {
  ValueMap* target = &room.options.customProperties;
  const std::string* account = &room.maker;
  if (m.actor != 0) {
    auto* member = room.Member(m.actor);
    if (!member) return SendError(out, s.id, m.rid, "props", "no_such_actor", "no such player in the room");
    if (m.actor != s.actor)
      return SendError(out, s.id, m.rid, "props", "not_allowed", "a player's properties are written only by that player");
    target = &member->properties;
    account = &member->userId;
  }
  if (m.properties.empty()) return;
  if (m.actor == 0) {
    if (s.actor != room.master) {
      for (const auto& [k, v] : m.properties) {
        if (room.options.IsMasterKey(k))
          return SendError(out, s.id, m.rid, "props", "not_allowed",
                           "only the room's master may write the property " + k.substr(0, 64));
      }
    }
    if (auto code = CheckLobbyValues(room.options, m.properties); !code.empty())
      return SendError(out, s.id, m.rid, "props", code, "a lobby-visible value is too large");
  }
  // The difference must be measured against the old map, before ApplyProperties writes. Both
  // checks refuse without changing anything, so bytes are booked only for an update that went in.
  std::ptrdiff_t delta = RoomLedger::UpdateBytes(*target, m.properties);
  if (auto code = ledger_.Check(*account, room.bytes, delta); !code.empty())
    return SendError(out, s.id, m.rid, "props", code, "properties over their budget");
  if (!ApplyProperties(*target, m.properties, options_.limits.maxPropertiesPerMap))
    return SendError(out, s.id, m.rid, "props", "limit_properties", "too many properties");
  Book(room, *account, delta);
  json::object o;
  o["t"] = "props";
  o["actor"] = m.actor;
  o["set"] = MapToJson(m.properties);
  o["by"] = s.actor;
  Broadcast(room, Frame(o), out);
  if (m.actor == 0) {
    for (const auto& [k, v] : m.properties) {
      if (std::find(room.options.lobbyProperties.begin(), room.options.lobbyProperties.end(), k) !=
          room.options.lobbyProperties.end()) {
        MarkListed(room);
        break;
      }
    }
  }
}

void RoomManager::OnRoomState(Session& s, Room& room, const ClientMessage& m, Outbox& out) {
  if (s.actor != room.master) return SendError(out, s.id, m.rid, "roomState", "not_allowed", "only the master may do this");
  if (m.open) room.options.isOpen = *m.open;
  if (m.visible) room.options.isVisible = *m.visible;
  json::object o;
  o["t"] = "roomState";
  o["open"] = room.options.isOpen;
  o["visible"] = room.options.isVisible;
  o["by"] = s.actor;
  Broadcast(room, Frame(o), out);
  MarkListed(room);
}

// Actor 3, for example, may use views 3001 to 3999, while 3000 is refused.
void RoomManager::OnSpawn(Session& s, Room& room, const ClientMessage& m, Outbox& out) {
  // View ids are made by the creator as actor * 1000 + n, so a client knows
  // its object's id at once and ids never clash inside the room.
  if (m.view / 1000 != s.actor || m.view % 1000 == 0)
    return SendError(out, s.id, m.rid, "spawn", "bad_view", "view id must be actor * 1000 + 1..999");
  if (room.Object(m.view)) return SendError(out, s.id, m.rid, "spawn", "view_taken", "view id in use");
  if (room.objects.size() >= options_.limits.maxObjectsPerRoom)
    return SendError(out, s.id, m.rid, "spawn", "limit_objects", "too many objects in the room");
  RoomObject obj;
  obj.view = m.view;
  obj.templateName = m.templateName;
  obj.data = m.data;
  obj.owner = s.actor;
  obj.creator = s.actor;
  obj.creatorUser = s.userId;
  // Kept objects outlive their creator's stay: they count against its account.
  auto bytes = static_cast<std::ptrdiff_t>(RoomLedger::ObjectBytes(obj));
  if (auto code = ledger_.Check(s.userId, room.bytes, bytes); !code.empty())
    return SendError(out, s.id, m.rid, "spawn", code, "objects over their budget");
  Book(room, s.userId, bytes);
  json::object o = ObjectJson(obj);
  o["t"] = "spawned";
  room.objects.push_back(std::move(obj));
  Broadcast(room, Frame(o), out);
}

void RoomManager::OnDestroy(Session& s, Room& room, const ClientMessage& m, Outbox& out) {
  RoomObject* obj = room.Object(m.view);
  if (!obj) return SendError(out, s.id, m.rid, "destroy", "no_such_view", "no such view");
  // The owner may destroy its object, and the master may destroy one whose owner is not active,
  // such as an object kept after its owner left.
  bool allowed = obj->owner == s.actor || (s.actor == room.master && !room.IsActive(obj->owner));
  if (!allowed) return SendError(out, s.id, m.rid, "destroy", "not_allowed", "not the owner of this view");
  // The number is copied because erase_if moves the elements, after which obj no longer points to
  // this object.
  int view = obj->view;
  DropObject(room, *obj);
  std::erase_if(room.objects, [view](const RoomObject& o) { return o.view == view; });
  json::object o;
  o["t"] = "destroyed";
  o["view"] = view;
  o["by"] = s.actor;
  Broadcast(room, Frame(o), out);
}

void RoomManager::OnOwn(Session& s, Room& room, const ClientMessage& m, Outbox& out) {
  RoomObject* obj = room.Object(m.view);
  if (!obj) return SendError(out, s.id, m.rid, "own", "no_such_view", "no such view");
  if (!room.Member(m.toActor)) return SendError(out, s.id, m.rid, "own", "no_such_actor", "no such player in the room");
  // Every member hands the seat of a player who left to the master at once;
  // the first request moves it, the others find it moved.
  if (obj->owner == m.toActor) return;
  // The owner may hand an object to anyone; any member may give the master
  // what no active member owns (a seat whose player left).
  bool toMasterFromGone = m.toActor == room.master && !room.IsActive(obj->owner);
  if (obj->owner != s.actor && !toMasterFromGone)
    return SendError(out, s.id, m.rid, "own", "not_allowed",
                     "ownership moves only by the owner, or to the master when the owner is gone");
  int previous = obj->owner;
  obj->owner = m.toActor;
  json::object o;
  o["t"] = "owner";
  o["view"] = obj->view;
  o["owner"] = obj->owner;
  o["prev"] = previous;
  o["by"] = s.actor;
  Broadcast(room, Frame(o), out);
}

void RoomManager::OnRpc(Session& s, Room& room, const ClientMessage& m, std::shared_ptr<std::string> relayFrame,
                        Outbox& out) {
  RoomObject* obj = room.Object(m.view);
  if (!obj) return SendError(out, s.id, m.rid, "rpc", "no_such_view", "no such view");
  bool isMaster = s.actor == room.master;
  bool allowed = obj->owner == s.actor || (isMaster && !room.IsActive(obj->owner)) ||
                 // The master answers a request made through a view to that view's owner.
                 (isMaster && m.target == Target::Actor && m.toActor == obj->owner);
  if (!allowed) return SendError(out, s.id, m.rid, "rpc", "not_allowed", "not the owner of this view");
  Relay(s, room, m, "rpc", std::move(relayFrame), out);
}

void RoomManager::OnEvent(Session& s, Room& room, const ClientMessage& m, std::shared_ptr<std::string> relayFrame,
                          Outbox& out) {
  Relay(s, room, m, "event", std::move(relayFrame), out);
}

void RoomManager::Relay(Session& s, Room& room, const ClientMessage& m, const char* op,
                        std::shared_ptr<std::string> frame, Outbox& out) {
  if (m.target == Target::Actor && !room.Member(m.toActor))
    return SendError(out, s.id, m.rid, op, "no_such_actor", "no such player in the room");
  // Read builds this text ahead; when none was passed on it is built here. The actor number comes
  // from the session, not from the message. The text is completed before it turns const, because
  // from then on all recipients share the one string.
  if (!frame) frame = std::make_shared<std::string>(RelayHead(m));
  frame->append(std::to_string(s.actor)).push_back('}');
  std::shared_ptr<const std::string> text = std::move(frame);
  switch (m.target) {
    case Target::All: Broadcast(room, text, out); break;
    case Target::Others: Broadcast(room, text, out, s.actor); break;
    case Target::Master: SendToActor(room, room.master, text, out); break;
    case Target::Actor: SendToActor(room, m.toActor, text, out); break;
  }
}

// The running counters are copied and the present sizes filled in at the call; members counts
// inactive seats too.
RoomManagerStats RoomManager::Stats() const {
  RoomManagerStats s = stats_;
  s.sessions = sessions_.size();
  s.rooms = rooms_.size();
  s.lobby = lobby_.size();
  s.bytes = ledger_.TotalBytes();
  std::uint64_t members = 0;
  for (const auto& [n, r] : rooms_) members += r->members.size();
  s.members = members;
  return s;
}

// The manager keeps ownership, and the pointer is good only until the room is deleted, which a
// tick or a leave can do.
const Room* RoomManager::FindRoom(const std::string& name) const {
  auto it = rooms_.find(name);
  return it == rooms_.end() ? nullptr : it->second.get();
}

}  // namespace rooms
