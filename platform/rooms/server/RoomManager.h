#pragma once
// The room service's rules, with no sockets: sessions, the lobby, rooms and
// their members, properties, network objects, remote calls and events, and
// the times to live. The transport feeds it frames and disconnects and sends
// what it puts in the outbox, in order. Time is passed in on every call, so
// tests drive it virtually. Not thread-safe: one caller at a time.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/rooms/protocol/ClientCodec.h"
#include "platform/rooms/protocol/ClientMessage.h"
#include "platform/rooms/server/LeaveNotice.h"
#include "platform/rooms/server/LobbyDirectory.h"
#include "platform/rooms/server/Room.h"
#include "platform/rooms/server/RoomDirectory.h"
#include "platform/rooms/server/RoomLedger.h"

namespace rooms {

struct RoomLimits {
  std::size_t maxMessageBytes = 16 * 1024;
  std::size_t maxRooms = 100000;
  int maxPlayersPerRoom = 16;
  std::size_t maxObjectsPerRoom = 512;
  std::size_t maxPropertiesPerMap = 256;
  double messagesPerSecond = 100;  // per connection, sustained
  double messageBurst = 200;
  int maxPlayerTtlMs = 5 * 60 * 1000;
  int maxEmptyRoomTtlMs = 5 * 60 * 1000;
  // A connection that has not said hello with a good ticket by then is closed.
  int helloTimeoutMs = 10 * 1000;
  // The lobby's lists: rooms and bytes per message, how often a lobby member
  // gets a fresh one, and the size of what a room may show there.
  std::size_t maxListRooms = 50;
  std::size_t maxListBytes = 64 * 1024;
  int lobbyRefreshMs = 1000;
  std::size_t maxLobbyProperties = 16;
  std::size_t maxLobbyValueBytes = 256;
  std::size_t maxFilterProperties = 8;
  // Room keys (or key prefixes) a room may reserve to its master.
  std::size_t maxMasterKeys = 64;
  // What clients make the server keep (see RoomLedger).
  std::size_t maxRoomsPerAccount = 8;
  std::size_t maxRoomBytes = 64 * 1024;
  std::size_t maxAccountBytes = 256 * 1024;
  std::size_t maxTotalBytes = 256u << 20;
  // Rooms over every node sharing a room directory (0: only each node's cap).
  std::size_t maxRoomsTotal = 0;
  // How long the seat proof a member gets on entering holds (SeatProof): the
  // game backend takes the member's stake on the room with it until then.
  std::int64_t seatProofSeconds = 3600;
  // The longest a member cut off from a room's match is waited for (its
  // times to live, but no longer than this) before the backend is told it
  // left for good: under the backend's report window, so that a leaver's
  // notice lands before the others' reports are given up on.
  int maxLeaveWaitMs = 90 * 1000;
};

struct RoomManagerOptions {
  std::string ticketSecret;
  RoomLimits limits;
  std::uint64_t seed = 1;  // for generated room names and random joins
  // Where other nodes' rooms are found; null: this node alone.
  std::shared_ptr<RoomDirectory> directory;
};

// A clock reading: monotonic milliseconds for times to live, Unix seconds for
// ticket expiry.
struct Now {
  std::int64_t ms = 0;
  std::int64_t unixSeconds = 0;
};

struct Delivery {
  std::uint64_t session = 0;
  std::shared_ptr<const std::string> frame;  // null with close
  bool close = false;  // close the connection after what is queued
  // A lobby list, rendered by the transport off the lock, after this
  // delivery's earlier frames (frame is null with it).
  std::shared_ptr<const LobbyQuery> list;
};
using Outbox = std::vector<Delivery>;

// A frame as Receive needs it, read apart from the manager's state so a
// transport can parse and check it before taking its lock.
struct Incoming {
  bool binary = false;
  bool tooLarge = false;
  DecodeResult decoded;  // when neither
  // A remote call or an event as it is relayed, but for the sender's actor
  // and the closing brace, which only the room state knows: encoded before
  // the lock, so that under it the frame costs an append and no allocation.
  std::shared_ptr<std::string> relayFrame;
};

struct RoomManagerStats {
  std::uint64_t sessions = 0;
  std::uint64_t rooms = 0;
  std::uint64_t members = 0;
  std::uint64_t lobby = 0;
  std::uint64_t messagesIn = 0;
  std::uint64_t messagesOut = 0;
  std::uint64_t errors = 0;
  std::uint64_t rateLimited = 0;
  std::uint64_t roomsCreated = 0;
  std::uint64_t rejoins = 0;
  std::uint64_t bytes = 0;  // what rooms hold, as the ledger counts it
  std::uint64_t redirects = 0;  // joins and creates sent to another node
};

class RoomManager {
 public:
  explicit RoomManager(RoomManagerOptions options);

  void Connect(std::uint64_t session, const Now& now);
  void Receive(std::uint64_t session, std::string_view frame, bool binary, const Now& now, Outbox& out);
  // Reads only the limits, which never change: safe beside any other call.
  Incoming Read(std::string_view frame, bool binary) const;
  void Receive(std::uint64_t session, Incoming&& frame, const Now& now, Outbox& out);
  void Disconnect(std::uint64_t session, const Now& now, Outbox& out);
  // Expires inactive members and empty rooms, sends batched room-list updates.
  void Tick(const Now& now, Outbox& out);

  RoomManagerStats Stats() const;
  // Who left a room's match for good since the last call (see LeaveNotice):
  // a member that left by request once the room had a "matchId" its master
  // alone writes, or one cut off that did not come back in time.
  std::vector<LeaveNotice> TakeLeaves();
  // Where this node's rooms and other nodes' are listed.
  const RoomDirectory& SharedDirectory() const { return *roomDirectory_; }
  const Room* FindRoom(const std::string& name) const;

 private:
  struct Session {
    std::uint64_t id = 0;
    bool authenticated = false;
    std::string userId;
    std::string nick;
    std::string ticketName;  // the account's display name; when set, the nickname
    bool inLobby = false;
    std::unique_ptr<LobbyFilter> lobbyFilter;  // set by the first lobby join
    std::string room;  // empty when in no room
    int actor = 0;
    double tokens = 0;
    std::int64_t refillMs = 0;
    std::uint64_t dropped = 0;
  };

  // relayFrame: Incoming::relayFrame, or null (then made here).
  void Handle(Session& s, const ClientMessage& m, std::shared_ptr<std::string> relayFrame, const Now& now,
              Outbox& out);
  void OnHello(Session& s, const ClientMessage& m, const Now& now, Outbox& out);
  void OnNick(Session& s, const ClientMessage& m, Outbox& out);
  void OnLobbyJoin(Session& s, const ClientMessage& m, const Now& now, Outbox& out);
  // A new directory snapshot, when rooms changed and the last is old enough:
  // copying it costs a walk over every listed room under the lock.
  void MaybePublish(const Now& now);
  void SendList(Session& s, Outbox& out);
  void RefreshLobby(const Now& now, Outbox& out);
  // Empty when the room's lobby-visible values are within their limit.
  std::string_view CheckLobbyValues(const RoomOptions& options, const ValueMap& values) const;
  void OnCreate(Session& s, const ClientMessage& m, const Now& now, Outbox& out);
  void OnJoin(Session& s, const ClientMessage& m, const Now& now, Outbox& out);
  void OnJoinRandom(Session& s, const ClientMessage& m, const Now& now, Outbox& out);
  void OnLeave(Session& s, const ClientMessage& m, const Now& now, Outbox& out);
  void OnProps(Session& s, Room& room, const ClientMessage& m, Outbox& out);
  void OnRoomState(Session& s, Room& room, const ClientMessage& m, Outbox& out);
  void OnSpawn(Session& s, Room& room, const ClientMessage& m, Outbox& out);
  void OnDestroy(Session& s, Room& room, const ClientMessage& m, Outbox& out);
  void OnOwn(Session& s, Room& room, const ClientMessage& m, Outbox& out);
  void OnRpc(Session& s, Room& room, const ClientMessage& m, std::shared_ptr<std::string> relayFrame, Outbox& out);
  void OnEvent(Session& s, Room& room, const ClientMessage& m, std::shared_ptr<std::string> relayFrame, Outbox& out);
  // Adds the sender and sends the relayed frame as the message says.
  void Relay(Session& s, Room& room, const ClientMessage& m, const char* op, std::shared_ptr<std::string> frame,
             Outbox& out);

  // Puts the session into the room as a new or returning member.
  void Enter(Session& s, Room& room, const Now& now, bool created, std::int64_t rid, Outbox& out);
  // mayReturn: the member was cut off, not leaving by request (see returnTtl).
  void RemoveMember(Room& room, int actor, const Now& now, Outbox& out, bool mayReturn = true);
  void MakeInactive(Room& room, int actor, const Now& now, Outbox& out);
  void ChooseMaster(Room& room, Outbox& out);
  // The match a leaver of the room forfeits, or empty.
  static std::string MatchOf(const Room& room);
  // A member gone from the room's match; cutAtMs: when its connection was
  // cut (it may come back within the room's returnTtl), or -1 for a leave.
  void NoteLeave(Room& room, const std::string& account, std::int64_t cutAtMs, const Now& now);
  // Sends the pending leaves that are due (all of the room's with force).
  void FlushLeaves(Room& room, const Now& now, bool force);
  void CloseIfEmpty(Room& room, const Now& now);
  void CloseSilent(const Now& now, Outbox& out);
  void DeleteRoom(const std::string& name);
  // Books delta bytes held by room to account.
  void Book(Room& room, const std::string& account, std::ptrdiff_t delta);
  void DropObject(Room& room, const RoomObject& object);
  bool AllowRate(Session& s, const Now& now);

  void Send(Outbox& out, std::uint64_t session, std::shared_ptr<const std::string> frame);
  void SendError(Outbox& out, std::uint64_t session, std::int64_t rid, std::string_view op,
                 std::string_view code, std::string_view message);
  // To every active member, optionally skipping one actor.
  void Broadcast(Room& room, const std::shared_ptr<const std::string>& frame, Outbox& out, int except = 0);
  void SendToActor(Room& room, int actor, const std::shared_ptr<const std::string>& frame, Outbox& out);
  void MarkListed(const Room& room);

  Room* CurrentRoom(Session& s);
  std::string NewRoomName();

  // The room directory's side (RoomManagerDirectory.cpp).
  // Claims the name across the nodes (a generated one is drawn again when
  // another node has it); false with the error sent.
  bool ReserveName(Session& s, const ClientMessage& m, std::string& name, Outbox& out);
  // False when the request was answered with a redirect to another node, or
  // refused because the directory cannot be reached or every node is full.
  bool PlaceHere(Session& s, const ClientMessage& m, Outbox& out);
  // Sends a join for a room on another node there; false when no live node has it.
  bool RedirectJoin(Session& s, const ClientMessage& m, const std::string& name, Outbox& out);
  // An open room of another node matching a random join, or empty.
  std::optional<DirectoryEntry> RemoteRandomMatch(const ClientMessage& m);
  void SendRedirect(Session& s, const ClientMessage& m, const char* op, const std::string& name, const NodeInfo& node,
                    Outbox& out);
  DirectoryEntry EntryOf(const Room& room) const;
  // This node's changed rooms to the directory, other nodes' changes into
  // the lobby's list; the node's load once a second.
  void ExchangeWithDirectory(const Now& now);

  RoomManagerOptions options_;
  std::mt19937_64 rng_;
  std::unordered_map<std::uint64_t, Session> sessions_;
  std::unordered_map<std::string, std::unique_ptr<Room>> rooms_;
  std::unordered_set<std::uint64_t> lobby_;
  std::set<std::string> listDirty_;   // rooms whose lobby entry changed
  LobbyDirectory directory_;
  std::int64_t nextRefreshMs_ = 0;
  std::int64_t nextPublishMs_ = 0;
  std::uint64_t refreshedVersion_ = 0;
  std::uint64_t listStamp_ = 0;
  std::set<std::string> timed_;       // rooms with a pending time to live
  std::set<std::string> leaveTimed_;  // rooms with pending leaves
  std::vector<LeaveNotice> leaves_;
  std::deque<std::pair<std::int64_t, std::uint64_t>> greeting_;  // (connected at, session), oldest first
  RoomLedger ledger_;
  RoomManagerStats stats_;
  std::shared_ptr<RoomDirectory> roomDirectory_;
  std::uint64_t listOrder_ = 0;  // lobby order of rooms, this node's and others'
  std::unordered_map<std::string, std::uint64_t> remoteOrder_;
  std::int64_t loadReportedMs_ = -1;
};

}  // namespace rooms
