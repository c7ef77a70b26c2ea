/*
 * Packs a seat's identity into the creation values of its networked object and back, and answers
 * who owns the seat, where it sits and what it is called. Ownership, position and nickname are
 * looked up through the manager at each call and not stored, so a change in the room shows at the
 * next question. The Cmd methods wrap their argument and pass through Send, which calls the method
 * on this proxy's view id.
 */
#include "game/online/PlayerBehaviourOnline.h"

#include "game/online/OnlineKeys.h"
#include "game/online/OnlineManager.h"

namespace truco {

using rooms::Value;

// The order is fixed by FromCreationData, which reads by index: a value moved or added here must
// move there too. An unset botFemale goes out as a null value, so the count stays nine.
rooms::ValueArray SeatIdentity::ToCreationData() const {
  return {Value(std::int32_t(avatar)), Value(std::int32_t(level)), Value(bot),        Value(ownerNickname),
          Value(urlAvatar),            Value(moldura),             Value(nicknameBot), Value(std::int32_t(avatarBotId)),
          botFemale ? Value(*botFemale) : Value()};
}

std::optional<SeatIdentity> SeatIdentity::FromCreationData(const rooms::ValueArray& d) {
  using T = Value::Type;
  // Count and types are checked before anything is read, and one wrong entry refuses the whole
  // seat. Only the last value may be null.
  if (d.size() != 9 || d[0].type() != T::Int || d[1].type() != T::Int || d[2].type() != T::Bool ||
      d[3].type() != T::Text || d[4].type() != T::Text || d[5].type() != T::Bool || d[6].type() != T::Text ||
      d[7].type() != T::Int || !(d[8].IsNull() || d[8].type() == T::Bool))
    return std::nullopt;
  SeatIdentity s;
  s.avatar = d[0].AsInt();
  s.level = d[1].AsInt();
  s.bot = d[2].AsBool();
  s.ownerNickname = d[3].AsText();
  s.urlAvatar = d[4].AsText();
  s.moldura = d[5].AsBool();
  s.nicknameBot = d[6].AsText();
  s.avatarBotId = d[7].AsInt();
  s.botFemale = d[8].AsOptionalBool();
  return s;
}

std::string PlayerBehaviourOnline::GetServerPosKey() const {
  // The view id ends the key, so each proxy of the room has a position property of its own.
  return std::string(online::kServerPos) + std::to_string(viewId_);
}

int PlayerBehaviourOnline::GetServerPos() const { return manager_.GetRoomProp(GetServerPosKey()).AsInt(0); }

int PlayerBehaviourOnline::GetLocalPos() const {
  const int pos = GetServerPos();
  // 0 must not be rotated, or an unassigned seat would look like a real one: with 4 seats and this
  // client at 2, it would come out as 3.
  return pos == 0 ? 0 : manager_.Rotation().RotateNumber(pos);
}

int PlayerBehaviourOnline::OwnerActor() const {
  const rooms::NetworkObject* o = manager_.client().FindObject(viewId_);
  // 0 stands for no owner known, here because the object is not found.
  return o ? o->ownerActor : 0;
}

bool PlayerBehaviourOnline::IsMine() const {
  const int owner = OwnerActor();
  // The test against 0 keeps a missing object from counting as this client's, whatever the local
  // actor number is.
  return owner != 0 && owner == manager_.client().LocalActor();
}

std::string PlayerBehaviourOnline::GetNickname() const {
  const rooms::ClientRoom* room = manager_.client().CurrentRoom();
  const rooms::Player* p = room ? room->FindPlayer(OwnerActor()) : nullptr;
  // Outside a room, or once the owner is gone from it, the nickname given at creation is used.
  return p ? p->nickName : identity_.ownerNickname;
}

std::string PlayerBehaviourOnline::GetNicknamePlayer() const {
  if (!GetIsBot()) return GetNickname();
  // A bot without a name is numbered from its avatar, counting from 1: avatar 3 shows as "Bot 4".
  return identity_.nicknameBot.empty() ? "Bot " + std::to_string(identity_.avatar + 1) : identity_.nicknameBot;
}

std::string PlayerBehaviourOnline::OwnerUserId() const {
  const rooms::ClientRoom* room = manager_.client().CurrentRoom();
  const rooms::Player* p = room ? room->FindPlayer(OwnerActor()) : nullptr;
  // Unlike GetNickname, there is no stored value to fall back on.
  return p ? p->userId : std::string();
}

std::string PlayerBehaviourOnline::CreatorUserId() const {
  const rooms::NetworkObject* o = manager_.client().FindObject(viewId_);
  // Read from the object and not from the room's player list, so it does not depend on the owner
  // still being listed.
  return o ? o->creatorUser : std::string();
}

bool PlayerBehaviourOnline::Send(const std::string& method, const rooms::ValueArray& args, bool toAll) const {
  return manager_.client().Rpc(viewId_, method, toAll ? rooms::Target::All : rooms::Target::Others, args);
}

bool PlayerBehaviourOnline::CmdPlayCard(int idCard) const { return Send(online::kRpcPlayCard, {std::int32_t(idCard)}); }
bool PlayerBehaviourOnline::CmdTruco() const { return Send(online::kRpcTruco, {}); }
bool PlayerBehaviourOnline::CmdAnswerTruco(int answer) const {
  return Send(online::kRpcAnswerTruco, {std::int32_t(answer)});
}
bool PlayerBehaviourOnline::CmdDecide11Hand(bool acceptHand) const { return Send(online::kRpcDecide11Hand, {acceptHand}); }
bool PlayerBehaviourOnline::CmdCorrer() const { return Send(online::kRpcCorrer, {}); }
bool PlayerBehaviourOnline::CmdCobrir() const { return Send(online::kRpcCobrir, {}); }
bool PlayerBehaviourOnline::CmdSignal(int signal) const { return Send(online::kRpcSignal, {std::int32_t(signal)}); }
bool PlayerBehaviourOnline::CmdChatInline(int phrase) const {
  // Goes to everyone, so the sender receives its own message back like the others.
  return Send(online::kRpcChatInline, {std::int32_t(phrase)}, true);
}

}  // namespace truco
