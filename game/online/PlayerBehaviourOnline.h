#pragma once
// The seat proxy: the networked object of one seat of an online table. A
// copy exists on every client; the client that created it owns it (the
// master owns the bots). It carries the seat's fixed identity (the nine
// creation values) and is the channel of the seat's decisions: the owner
// sends them through it, every other client receives them on its copy and
// applies them to the same seat (OnlineTable). The seat's server position
// is the room property "serverPos" + view id, written by the master.

#include <optional>
#include <string>

#include "platform/rooms/client/NetworkObject.h"
#include "platform/rooms/protocol/Value.h"

namespace truco {

class OnlineManager;

struct SeatIdentity {
  int avatar = 0;
  int level = -1;
  bool bot = false;
  std::string ownerNickname;
  std::string urlAvatar;
  bool moldura = false;
  std::string nicknameBot;
  int avatarBotId = -1;
  std::optional<bool> botFemale;  // always sent absent

  rooms::ValueArray ToCreationData() const;
  // Nothing when the data is not the nine values of a seat.
  static std::optional<SeatIdentity> FromCreationData(const rooms::ValueArray& data);
};

class PlayerBehaviourOnline {
 public:
  PlayerBehaviourOnline(OnlineManager& manager, int viewId, SeatIdentity identity)
      : manager_(manager), viewId_(viewId), identity_(std::move(identity)) {}

  int ViewId() const { return viewId_; }
  std::string GetServerPosKey() const;
  int GetServerPos() const;  // 0 while unassigned
  int GetLocalPos() const;
  int GetAvatarId() const { return identity_.avatar; }
  int GetLevel() const { return identity_.level; }
  const std::string& GetNicknameOriginal() const { return identity_.ownerNickname; }
  const std::string& GetUrlAvatar() const { return identity_.urlAvatar; }
  bool GetMoldura() const { return identity_.moldura; }
  const std::string& GetNicknameHumanBot() const { return identity_.nicknameBot; }
  int GetAvatarIdHumanBot() const { return identity_.avatarBotId; }
  bool GetIsBot() const { return identity_.bot || botoverride; }
  // The owner's current nickname in the room (a bot's is the master's).
  std::string GetNickname() const;
  // What the table shows: a person's nickname, a bot's own name.
  std::string GetNicknamePlayer() const;
  // The owner's account id ("" when the owner left).
  std::string OwnerUserId() const;
  // The account that made the proxy, as the room service stamped it: whose
  // seat it is, whoever plays it now.
  std::string CreatorUserId() const;
  bool CreatedAsBot() const { return identity_.bot; }
  const SeatIdentity& Identity() const { return identity_; }
  int OwnerActor() const;
  bool IsMine() const;

  // Sends `method` through this proxy (to the others, or to all).
  bool Send(const std::string& method, const rooms::ValueArray& args, bool toAll = false) const;
  bool CmdPlayCard(int idCard) const;
  bool CmdTruco() const;
  bool CmdAnswerTruco(int answer) const;
  bool CmdDecide11Hand(bool acceptHand) const;
  bool CmdCorrer() const;
  bool CmdCobrir() const;
  bool CmdSignal(int signal) const;
  bool CmdChatInline(int phrase) const;

  bool botoverride = false;
  bool disconnected = false;

 private:
  OnlineManager& manager_;
  int viewId_;
  SeatIdentity identity_;
};

}  // namespace truco
