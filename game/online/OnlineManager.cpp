/*
 * Keeps this client's picture of the seats in an online room and passes remote calls on to the
 * table in the order they came. Seat proxies are held by view id in seats_ while order_ keeps the
 * order they appeared in; the two must change together, since lookups through order_ use
 * seats_.at, which throws on a missing view. Calls, lost seats and master changes share one queue,
 * pending_, which empties once a table is attached and the front call's seat has a position. After
 * BeginResync that flow is cut until the client's own request echoes back, then collected until
 * the master's answer arrives.
 */
#include "game/online/OnlineManager.h"

#include <algorithm>

#include "game/util/Logg.h"

namespace truco {

using namespace online;

OnlineManager::OnlineManager(engine::Dispatcher& dispatcher, net::IoThread& io) : client_(dispatcher, io) {
  client_.AddListener(this);
}

// Members are destroyed after this body, so the listener comes off while seats_ and pending_ still
// exist.
OnlineManager::~OnlineManager() { client_.RemoveListener(this); }

bool OnlineManager::SetRoomProp(const std::string& key, const rooms::Value& value) {
  if (!client_.InRoom()) return false;
  return client_.SetRoomProperties({{key, value}});
}

// An empty value stands for both no room and no such key; HasRoomProp tells a missing key from a
// stored empty value.
rooms::Value OnlineManager::GetRoomProp(const std::string& key) const {
  const rooms::ClientRoom* room = client_.CurrentRoom();
  if (!room) return {};
  auto it = room->customProperties.find(key);
  return it == room->customProperties.end() ? rooms::Value() : it->second;
}

bool OnlineManager::HasRoomProp(const std::string& key) const {
  const rooms::ClientRoom* room = client_.CurrentRoom();
  return room && room->customProperties.count(key) > 0;
}

void OnlineManager::RemoveRoomProp(const std::string& key) { client_.RemoveLocalRoomProperty(key); }

bool OnlineManager::SetLocalPlayerProp(const std::string& key, const rooms::Value& value) {
  if (!client_.InRoom()) return false;
  return client_.SetPlayerProperties(client_.LocalActor(), {{key, value}});
}

rooms::Value OnlineManager::GetPlayerProp(int actor, const std::string& key) const {
  const rooms::ClientRoom* room = client_.CurrentRoom();
  const rooms::Player* p = room ? room->FindPlayer(actor) : nullptr;
  if (!p) return {};
  auto it = p->customProperties.find(key);
  return it == p->customProperties.end() ? rooms::Value() : it->second;
}

int OnlineManager::MaxPlayers() const {
  const rooms::ClientRoom* room = client_.CurrentRoom();
  return room ? room->maxPlayers : 0;
}

// Only asks the room for the object. The seat itself is built in Adopt from the creation data.
int OnlineManager::GenerateOnlinePlayer(const SeatIdentity& identity) {
  return client_.Instantiate(kSeatTemplate, identity.ToCreationData());
}

void OnlineManager::Adopt(const rooms::NetworkObject& o) {
  // A view already held is skipped, so adopting the same object twice neither replaces its seat
  // nor lists it twice in order_.
  if (o.templateName != kSeatTemplate || seats_.count(o.viewId)) return;
  auto identity = SeatIdentity::FromCreationData(o.creationData);
  if (!identity) {
    Logg::LogWarn(Tag, "a seat proxy with malformed creation data view=" + std::to_string(o.viewId));
    return;
  }
  seats_[o.viewId] = std::make_unique<PlayerBehaviourOnline>(*this, o.viewId, *identity);
  order_.push_back(o.viewId);
  Logg::LogInfo(Tag, "OnlinePlayer OwnerActorNr=" + std::to_string(o.ownerActor) +
                         " GetNicknameOriginal=" + identity->ownerNickname);
}

std::vector<PlayerBehaviourOnline*> OnlineManager::GetOnlinePlayers() const {
  std::vector<PlayerBehaviourOnline*> out;
  for (int v : order_) out.push_back(seats_.at(v).get());
  // Position 0 means not assigned yet. The first seat stands for all of them here, because
  // AssignServerPositions sends the missing positions together; until then the order of appearance
  // is kept.
  if (!out.empty() && out.front()->GetServerPos() != 0) {
    const SeatRotation r = Rotation();
    std::stable_sort(out.begin(), out.end(), [&](auto* a, auto* b) {
      return r.RotateNumber(a->GetServerPos()) < r.RotateNumber(b->GetServerPos());
    });
  }
  return out;
}

std::vector<PlayerBehaviourOnline*> OnlineManager::GetOnlinePlayersServer() const {
  std::vector<PlayerBehaviourOnline*> out;
  for (int v : order_) out.push_back(seats_.at(v).get());
  // Seats without a position count as 0 and come first, and the stable sort leaves them in order
  // of appearance.
  std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->GetServerPos() < b->GetServerPos(); });
  return out;
}

std::vector<PlayerBehaviourOnline*> OnlineManager::GetOnlineHumans() const {
  auto all = GetOnlinePlayers();
  std::erase_if(all, [](auto* p) { return p->GetIsBot(); });
  return all;
}

std::vector<PlayerBehaviourOnline*> OnlineManager::GetOnlineBots() const {
  auto all = GetOnlinePlayers();
  std::erase_if(all, [](auto* p) { return !p->GetIsBot(); });
  return all;
}

std::vector<PlayerBehaviourOnline*> OnlineManager::GetMyPlayers() const {
  auto all = GetOnlinePlayers();
  std::erase_if(all, [](auto* p) { return !p->IsMine(); });
  return all;
}

PlayerBehaviourOnline* OnlineManager::FindSeat(int serverPos) const {
  for (int v : order_)
    if (seats_.at(v)->GetServerPos() == serverPos) return seats_.at(v).get();
  return nullptr;
}

PlayerBehaviourOnline* OnlineManager::localPlayerBehaviourOnline() const {
  for (int v : order_) {
    PlayerBehaviourOnline* p = seats_.at(v).get();
    // Being ours is not enough: a master also owns the bots.
    if (p->IsMine() && !p->GetIsBot()) return p;
  }
  return nullptr;
}

int OnlineManager::GetPosServer() const {
  PlayerBehaviourOnline* me = localPlayerBehaviourOnline();
  return me ? me->GetServerPos() : 0;
}

// True when the positions are exactly 1 to MaxPlayers, each used once. With four seats, 1, 3, 2, 4
// passes, while 1, 2, 2, 4 fails at the second 2. Outside a room MaxPlayers is 0 and the answer is
// false.
bool OnlineManager::EveryPositionAssigned() const {
  if (int(order_.size()) != MaxPlayers() || order_.empty()) return false;
  std::vector<bool> seen(size_t(MaxPlayers()) + 1);
  for (int v : order_) {
    const int pos = seats_.at(v)->GetServerPos();
    if (pos < 1 || pos > MaxPlayers() || seen[size_t(pos)]) return false;
    seen[size_t(pos)] = true;
  }
  return true;
}

void OnlineManager::UpdateNicknameRoomProperties() {
  if (!IsMaster()) return;
  std::string nicknames;
  // Each name has a bar before it, the first one too: two seats A and B give "|A|B".
  for (int v : order_) nicknames += "|" + seats_.at(v)->GetNicknamePlayer();
  rooms::ValueMap changes;
  // The default of -1 can't equal a seat count, so a missing property is written even when the
  // count is 0.
  if (GetRoomProp(kCurrentPlayers).AsInt(-1) != SeatCount()) changes[kCurrentPlayers] = std::int32_t(SeatCount());
  if (GetRoomProp(kNicknames).AsText() != nicknames) changes[kNicknames] = nicknames;
  if (!changes.empty()) client_.SetRoomProperties(changes);
}

// The master numbers a full table by order_: views 7, 3, 9, 5 get positions 1, 2, 3, 4. Only keys
// that differ are sent, so repeating the call on a numbered table writes nothing.
bool OnlineManager::AssignServerPositions() {
  if (!IsMaster() || SeatCount() != MaxPlayers()) return false;
  rooms::ValueMap changes;
  for (size_t i = 0; i < order_.size(); ++i) {
    const std::string key = seats_.at(order_[i])->GetServerPosKey();
    if (GetRoomProp(key).AsInt(0) != int(i) + 1) changes[key] = std::int32_t(i + 1);
  }
  if (!changes.empty()) client_.SetRoomProperties(changes);
  return true;
}

void OnlineManager::RaiseOnlineEvent(GameState stage) {
  if (client_.InRoom()) client_.RaiseEvent(kEventGameStage, std::int32_t(stage));
}

void OnlineManager::AttachTable(OnlineTable* table) {
  table_ = table;
  Drain();
}

PlayerBehaviourOnline* OnlineManager::Seat(int view) const {
  auto it = seats_.find(view);
  return it == seats_.end() ? nullptr : it->second.get();
}

void OnlineManager::Enqueue(Pending p) {
  // The position is noted on arrival, so the call can still be delivered if its proxy is destroyed
  // while it waits.
  if (p.kind == Pending::Call && p.seat == 0)
    if (PlayerBehaviourOnline* s = Seat(p.view)) p.seat = s->GetServerPos();
  // Direct delivery needs an empty queue; otherwise this entry would overtake older ones.
  if (table_ && pending_.empty() && (p.kind != Pending::Call || p.seat != 0)) return Deliver(p);
  if (pending_.size() >= kMaxPending) {
    Logg::LogWarn(Tag, "too many calls before the table: " + p.command.method + " dropped");
    return;
  }
  pending_.push_back(std::move(p));
}

// In order: a call through a view still waiting for its position holds back what came after it.
void OnlineManager::Drain() {
  while (table_ && !pending_.empty()) {
    Pending& p = pending_.front();
    if (p.kind == Pending::Call && p.seat == 0) {
      PlayerBehaviourOnline* s = Seat(p.view);
      // The proxy exists but has no position yet. The next room property update runs Drain again.
      if (s && s->GetServerPos() == 0) return;
      if (!s) {
        Logg::LogWarn(Tag, p.command.method + " through a view without a seat: " + std::to_string(p.view));
        pending_.pop_front();
        continue;
      }
      p.seat = s->GetServerPos();
    }
    // The entry leaves the queue before delivery, because a handler that reaches Enqueue, Drain or
    // OnLeftRoom changes the queue, and p refers into it.
    Pending next = std::move(p);
    pending_.pop_front();
    Deliver(next);
  }
}

void OnlineManager::Send(int seat, const OnlineCommand& command, bool toAll) {
  PlayerBehaviourOnline* proxy = FindSeat(seat);
  if (!proxy || !proxy->Send(command.method, command.args, toAll))
    Logg::LogWarn(Tag, "could not send " + command.method + " for seat " + std::to_string(seat));
}

void OnlineManager::Notice(const std::string& text) {
  notices_.push_back(text);
  // Keeps the latest 64 notices: the 65th pushes out the oldest.
  if (notices_.size() > 64) notices_.erase(notices_.begin());
}

// Needs table_ set, which both callers check first. MasterChanged reads IsMaster() at delivery, so
// a notice that waited reports the role held by then.
void OnlineManager::Deliver(const Pending& p) {
  switch (p.kind) {
    case Pending::SeatLost: return table_->SeatLost(p.seat);
    case Pending::MasterChanged: return table_->MasterChanged(IsMaster());
    case Pending::Call: return table_->Receive(p.seat, p.command, p.fromMaster);
  }
}

void OnlineManager::OnNetworkInstantiate(const rooms::NetworkObject& object) { Adopt(object); }

void OnlineManager::OnNetworkDestroy(const rooms::NetworkObject& object) {
  if (!seats_.erase(object.viewId)) return;
  std::erase(order_, object.viewId);
  // If the removed view was holding back the front of the queue, its call can now be discarded and
  // those behind it released.
  Drain();
}

void OnlineManager::OnRoomPropertiesUpdate(const rooms::ValueMap&, int) { Drain(); }

// Has to run before the request's echo can arrive: only that echo moves AwaitEcho to Keeping, and
// until then incoming calls are dropped.
void OnlineManager::BeginResync() {
  pending_.clear();
  resync_ = Resync::AwaitEcho;
}

void OnlineManager::OnRpc(const rooms::NetworkObject& object, const std::string& method,
                          const rooms::ValueArray& args, int senderActor) {
  const rooms::Player* master = client_.MasterClient();
  // Judged on arrival and stored with the call, since the master may have changed by the time it
  // is delivered.
  const bool fromMaster = master && master->actorNumber == senderActor;
  if (method == kRpcAskSyncGame) {
    // Our own request, back through the room: what comes after it is not in the answer.
    if (senderActor == client_.LocalActor()) {
      if (resync_ == Resync::AwaitEcho) resync_ = Resync::Keeping;
    } else if (IsMaster() && onAskSync) {
      onAskSync(object.viewId, senderActor);
    }
    return;
  }
  if (method == kRpcSyncGame || method == kRpcSyncRefused) {
    if (resync_ == Resync::None || !fromMaster) {
      Logg::LogWarn(Tag, method + " refused: not asked, or not from the master");
      return;
    }
    // A refusal leaves resync_ as it is, so a later answer from the master is still accepted.
    if (method == kRpcSyncRefused) {
      if (onSyncRefused) onSyncRefused(args.empty() ? std::string() : args[0].AsText());
      return;
    }
    // The master's answer holds everything it sent before it.
    std::erase_if(pending_, [&](const Pending& p) { return p.sender == senderActor; });
    // If a play from actor 3 and one from master 1 were queued after the echo, only actor 3's is
    // left to follow the master's state. Resetting before the callback means a second answer is
    // refused.
    resync_ = Resync::None;
    if (onSyncGame) onSyncGame(args);
    return;
  }
  if (resync_ == Resync::AwaitEcho) return;  // the answer will hold it
  Pending p;
  p.view = object.viewId;
  p.command = {method, args};
  p.sender = senderActor;
  p.fromMaster = fromMaster;
  Enqueue(std::move(p));
}

void OnlineManager::OnPlayerLeftRoom(const rooms::Player& player) {
  // Before the match a leaver's seat is freed instead (the waiting room).
  if (!HasRoomProp(kGameStarted)) return;
  const rooms::Player* master = client_.MasterClient();
  for (int v : order_) {
    PlayerBehaviourOnline* p = seats_.at(v).get();
    // A leaver's kept objects have lost their owner by now: its own are the ones it made.
    const rooms::NetworkObject* o = client_.FindObject(v);
    const bool its = p->OwnerActor() == player.actorNumber ||
                     (o && o->ownerActor == 0 && o->creatorActor == player.actorNumber);
    if (!its || p->GetIsBot()) continue;
    Logg::LogInfo(Tag, "OnPlayerLeftRoom otherPlayer nickname=" + player.nickName + " ActorNumber=" +
                           std::to_string(player.actorNumber) + " bot override serverpos=" +
                           std::to_string(p->GetServerPos()));
    p->botoverride = true;
    p->disconnected = true;
    // When the leaver was the master itself, the transfer is left to OnMasterClientSwitched on the
    // new master.
    if (master && master->actorNumber != player.actorNumber) client_.TransferOwnership(v, master->actorNumber);
    // The seat is already marked above; only the notice to the table is skipped, because the
    // master's answer will cover it.
    if (resync_ == Resync::AwaitEcho) continue;
    Pending lost;
    lost.kind = Pending::SeatLost;
    lost.seat = p->GetServerPos();
    lost.sender = player.actorNumber;
    Enqueue(std::move(lost));
  }
}

void OnlineManager::OnMasterClientSwitched(const rooms::Player& newMaster) {
  Logg::LogInfo(Tag, "OnMasterClientSwitched newMasterClient=" + newMaster.nickName);
  if (!client_.InRoom()) return;
  if (newMaster.actorNumber == client_.LocalActor()) {
    // Every proxy nobody here owns is the master's now: the bots, the seats of who left.
    const rooms::ClientRoom* room = client_.CurrentRoom();
    for (const auto& o : room->objects) {
      const rooms::Player* owner = room->FindPlayer(o.ownerActor);
      // An owner who is still listed but inactive counts as gone, so a cut member's proxies are
      // taken over too.
      if (o.ownerActor != client_.LocalActor() && (!owner || owner->isInactive))
        client_.TransferOwnership(o.viewId, client_.LocalActor());
    }
  }
  if (resync_ == Resync::AwaitEcho) return;
  Pending changed;
  changed.kind = Pending::MasterChanged;
  Enqueue(std::move(changed));
}

void OnlineManager::OnEvent(int code, const rooms::Value& content, int) {
  if (code == kEventGameStage) currentGameStage = GameState(content.AsInt(0));
}

void OnlineManager::OnJoinedRoom() {
  // Views from an earlier room must not mix with this one's. The seats are rebuilt from the
  // objects already in the room, whose order becomes order_.
  seats_.clear();
  order_.clear();
  pending_.clear();
  if (const rooms::ClientRoom* room = client_.CurrentRoom())
    for (const auto& o : room->objects) Adopt(o);
}

void OnlineManager::OnLeftRoom() {
  seats_.clear();
  order_.clear();
  pending_.clear();
  // The table is detached here, so the next match must call AttachTable again before anything is
  // delivered.
  table_ = nullptr;
  resync_ = Resync::None;
}

}  // namespace truco
